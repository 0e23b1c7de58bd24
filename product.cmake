# The product this build installs and the maker who ships it. A rebuild for
# another product changes this file, the three archives, the release notes, the
# licence text and the logo; everything else reads these values.

# The product: "_" in the name is shown, and installed, as a space.
set (QF_PRODUCT_NAME "Fernwick4")
set (QF_PRODUCT_VERSION "4.2.0")
set (QF_PRODUCT_PAGE_URL "https://www.example.com/products/fernwick4")
set (QF_MANUAL_URL "https://www.example.com/manuals/Fernwick4-Manual.pdf")

# The maker: its name in texts and in the executable's version block, the
# folder of the settings file that all of its installers share, its contacts.
set (QF_MAKER_NAME "Quillfen")
set (QF_MAKER_FOLDER "Quillfen")
set (QF_COPYRIGHT_YEAR "2026")
set (QF_CHAT_INVITE_URL "https://chat.example.com/invite/quillfen")
set (QF_SUPPORT_EMAIL "support@example.com")
