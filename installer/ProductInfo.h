#pragma once

/** The build-time constants of one build. A build for another product changes
    these values, the three archives in resources/ and the release notes.
*/
namespace ProductInfo
{
    /** The installer's own name: the window title and the version block. */
    inline constexpr const char* installerName = "qf_installer";

    /** The installer's own version, shown on the screen and in the help line. */
    inline constexpr const char* installerVersion = "1.3.0";

    /** The product this build installs; "_" is shown, and installed, as a space. */
    inline constexpr const char* productName = "Fernwick4";

    /** The version this build installs, compared with the installed one. */
    inline constexpr const char* productVersion = "4.2.0";

    /** Appended to the version line on the screen. */
    inline constexpr const char* platformSuffix = " for Windows";

    /** The product's page on the maker's web site (the WEBSITE button). */
    inline constexpr const char* productPageUrl = "https://www.example.com/products/fernwick4";

    /** The product's manual, a PDF document (the MANUAL button). */
    inline constexpr const char* manualUrl = "https://www.example.com/manuals/Fernwick4-Manual.pdf";

    /** The maker's folder inside the common data folder; it holds the shared settings file. */
    inline constexpr const char* makerFolderName = "Quillfen";
} // namespace ProductInfo

/** The maker's support contacts, shown in the support panel. */
namespace MakerInfo
{
    /** The invitation to the maker's community chat. */
    inline constexpr const char* chatInviteUrl = "https://chat.example.com/invite/quillfen";

    /** Where the pre-filled support mail goes. */
    inline constexpr const char* supportEmailAddress = "support@example.com";

    /** Drawn at the foot of the support panel. */
    inline constexpr const char* copyrightLine = "Copyright (c) 2026 Quillfen. All rights reserved.";
} // namespace MakerInfo
