// A one-time importer of an earlier layout: copies the plain-text and PDF
// files of Documents into Documents/"Repository". Built with the store so its
// vocabulary stays complete; no flow of the app starts it.
#pragma once

inline constexpr const char16_t* cVLNLocalFilesImporterDidImportKey = u"cVLNLocalFilesImporterDidImportKey";

class VLNLocalFilesImporter {
public:
    bool localFilesAlreadyImported() const;
    // YES when there was nothing to copy or at least one copy succeeded; sets the flag then.
    bool importLocalFiles();
};
