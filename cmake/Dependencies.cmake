# Third-party libraries, all from Debian (see scripts/packages.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
# Encoding guesses and hyphenation (libhyphen ships no pkg-config file).
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
find_library(HYPHEN_LIBRARY NAMES hyphen REQUIRED)
find_path(HYPHEN_INCLUDE_DIR hyphen.h REQUIRED)
add_library(Hyphen::hyphen UNKNOWN IMPORTED)
set_target_properties(Hyphen::hyphen PROPERTIES IMPORTED_LOCATION "${HYPHEN_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${HYPHEN_INCLUDE_DIR}")
# Language guesses (no pkg-config file either).
find_library(CLD2_LIBRARY NAMES cld2 REQUIRED)
add_library(CLD2::cld2 UNKNOWN IMPORTED)
set_target_properties(CLD2::cld2 PROPERTIES IMPORTED_LOCATION "${CLD2_LIBRARY}")
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Book package documents (expat) and JPEG pictures (libjpeg-turbo).
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
# XML and HTML parsing (the HTML import, ODT, WebDAV answers, the web view).
find_package(LibXml2 REQUIRED)
# PDF page boxes of the web view model, read in a module of their own that
# the web view loads on the first PDF (see Platform/Web/PDFPages).
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
# Drawing: images, PNG and drawing contexts.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
# HTTP, secrets at rest, and the loopback servers of the tests.
find_package(CURL REQUIRED)
# Libraries loaded on first use (ns::SharedLibrary) rather than linked: their
# headers give the types and constants, and nothing adds them to the NEEDED
# entries of our programs.
function(velmora_headers_of name library)
  add_library(${name} INTERFACE IMPORTED)
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_property(TARGET ${name} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()
velmora_headers_of(Headers::curl CURL::libcurl)
# The object store loads SQLite when it opens its first store
# (Platform/Data/SQLiteLibrary.cpp).
velmora_headers_of(Headers::sqlite3 SQLite::SQLite3)
# The readers of HTML, ODT, WebDAV answers and web pages load libxml2 on
# first use (Platform/Xml/XmlLibrary.cpp).
velmora_headers_of(Headers::libxml2 LibXml2::LibXml2)
# The drawing layer loads cairo on first use (Platform/Graphics/CairoLibrary.cpp).
velmora_headers_of(Headers::cairo PkgConfig::CAIRO)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(OpenSSL REQUIRED)
# The security layer loads both on first use (Platform/Security/CryptoLibraries.cpp).
velmora_headers_of(Headers::sodium PkgConfig::SODIUM)
velmora_headers_of(Headers::crypto OpenSSL::Crypto)
# Styled text laid out and drawn with pango on cairo (fonts through fontconfig),
# loaded on the first text laid out (see Platform/Graphics/PangoLibrary.cpp).
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
velmora_headers_of(Headers::pangocairo PkgConfig::PANGOCAIRO)
# Encoding guesses, hyphenation and JPEG pictures load their libraries on
# first use (Platform/Foundation/Text/EncodingDetector.cpp,
# Platform/Text/Hyphenator.cpp, Platform/Graphics/JPEGDecoding.cpp).
velmora_headers_of(Headers::uchardet PkgConfig::UCHARDET)
velmora_headers_of(Headers::hyphen Hyphen::hyphen)
velmora_headers_of(Headers::jpeg PkgConfig::LIBJPEG)
# Books read their packages with expat, loaded on the first book
# (Formats/EPUB/VLNEpubXMLParser.cpp).
velmora_headers_of(Headers::expat PkgConfig::EXPAT)
if(BUILD_TESTING)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
# Spelling: hunspell and the Debian dictionaries under /usr/share/hunspell.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
velmora_headers_of(Headers::hunspell PkgConfig::HUNSPELL)
