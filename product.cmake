# The product this build installs and the maker who ships it. A rebuild for
# another product writes its own copy of this file into a folder of its own,
# beside the product's vst3.zip, clap.zip, aax.zip, CHANGELOG.md, licence text
# and logo, and configures with -DQF_PRODUCT_DIR=<that folder>; everything
# else reads these values. This one describes the demo product, whose files
# are in resources/.

# The product: "_" in the name is shown, and installed, as a space, so the
# archives are rooted at "<name with spaces>.vst3" and so on.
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

# The product's files beside the archives and the release notes: the licence
# agreement as plain UTF-8 text (paragraphs separated by a blank line) and the
# maker's logo, an SVG drawn in black.
set (QF_LICENCE_FILE "LICENCE.txt")
set (QF_LOGO_FILE "logo_quillfen.svg")
