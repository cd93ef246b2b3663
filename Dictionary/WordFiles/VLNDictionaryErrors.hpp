// The error records of the word databases and their builder: one domain,
// one code per kind of failure, a readable message (with the line number
// where a file breaks its format).
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

inline const ns::String VLNWordDatabaseErrorDomain = u"VLNWordDatabaseErrorDomain";

enum VLNWordDatabaseErrorCode : ns::Integer {
    VLNWordDatabaseErrorUnknownLanguage = 1,  // no word database for the language
    VLNWordDatabaseErrorUnreadable = 2,       // a word list, thesaurus or database cannot be read
    VLNWordDatabaseErrorFormat = 3,           // a thesaurus breaks its format
    VLNWordDatabaseErrorOutputFolder = 4,     // the output's folder does not exist
    VLNWordDatabaseErrorWrite = 5,            // writing the new database failed
    VLNWordDatabaseErrorInPlace = 6,          // a write was asked for the file it reads
    VLNWordDatabaseErrorUsage = 7,            // options that do not go together
};

inline ns::ErrorPtr VLNWordDatabaseError(VLNWordDatabaseErrorCode code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(VLNWordDatabaseErrorDomain, code, message);
}
