// Keyed archiving of attributed strings. The attribute dictionaries travel in
// a table object, so that decoding them allows the registered attribute-value
// classes and nothing else.
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ns {

namespace {

const String kTableClass = u"NSAttributeTable";

class AttributeTable final : public Object, public Coding {
public:
    AttributeTable() = default;
    explicit AttributeTable(KeyedUnarchiver& coder) {
        if (auto entries = coder.decodeArrayForKey("NSAttributes")) {
            for (const Id& entry : *entries) {
                auto* dictionary = entry.dictionary();
                // The classes allowed in decoding include the attribute values themselves, so an
                // entry can decode well and still be no dictionary.
                if (!dictionary) Exception::raise(NSInvalidUnarchiveOperationException, "attribute entry is no dictionary");
                attributes.push_back(std::make_shared<const Dictionary>(*dictionary));
            }
        }
    }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        Array entries;
        // The position in this array is the number that the runs store, so the order must be kept
        // on both sides.
        for (const auto& dictionary : attributes) entries.push_back(Id(*dictionary));
        coder.encodeObject_forKey(Id(std::move(entries)), "NSAttributes");
    }
    String className() const override { return kTableClass; }

    std::vector<AttributeRuns::Attributes> attributes;
};

std::mutex valueClassesMutex;
// The list is made at the first call, so a class that registers itself during static
// initialisation in another source file finds it ready. Hold valueClassesMutex while using the
// reference.
std::vector<String>& valueClasses() {
    static std::vector<String> classes;
    return classes;
}

// Runs once during static initialisation, after kTableClass above, which it needs for the first
// registration.
const bool registered = [] {
    KeyedUnarchiver::registerClass<AttributeTable>(kTableClass);
    KeyedUnarchiver::registerClass<AttributedString>(u"NSAttributedString");
    KeyedUnarchiver::registerClass<MutableAttributedString>(u"NSMutableAttributedString");
    return true;
}();

[[noreturn]] void corruptRuns(const char* why) {
    Exception::raise(NSInvalidUnarchiveOperationException, stringWithFormat("attributed string runs %s", why));
}

}  // namespace

void AttributedString::registerAttributeValueClass(const String& className) {
    std::lock_guard lock(valueClassesMutex);
    auto& classes = valueClasses();
    // A class registered twice stays in the list once. The lock covers both the search and the
    // insertion, so two threads cannot add the same name.
    if (std::find(classes.begin(), classes.end(), className) == classes.end()) classes.push_back(className);
}

std::vector<String> AttributedString::attributeValueClasses() {
    std::lock_guard lock(valueClassesMutex);
    // A copy is returned, made under the lock, so callers can walk it while other classes
    // register.
    return valueClasses();
}

std::vector<String> AttributedString::archiveClasses() {
    (void)registered;
    std::vector<String> classes{u"NSAttributedString", u"NSMutableAttributedString"};
    for (const auto& name : attributeValueClasses()) classes.push_back(name);
    return classes;
}

void AttributedString::encodeWithCoder(KeyedArchiver& coder) const {
    auto table = std::make_shared<AttributeTable>();
    // The runs as plain numbers and the text as it is: a long document is
    // not copied into archive values first (some forty bytes a number).
    std::vector<Integer> runs;
    runs.reserve(2 * static_cast<size_t>(runs_.count()));
    // Runs that share a dictionary look it up in the table once.
    std::unordered_map<const Dictionary*, Integer> indexOfShared;
    runs_.forEachRun(MakeRange(0, length()), [&](const AttributeRuns::Run& run) {
        // The dictionary's address is tried first, and only an address not met before is compared
        // by value with the table. Runs of 5, 3 and 2 units, where the third has its own
        // dictionary equal to the first, give 5, 0, 3, 1, 2, 0. The bare pointers stay valid
        // because runs_ holds the dictionaries throughout.
        auto [known, isNew] = indexOfShared.try_emplace(run.attributes.get(), 0);
        if (isNew) {
            auto same = std::find_if(table->attributes.begin(), table->attributes.end(),
                                     [&](const AttributeRuns::Attributes& entry) { return AttributeRuns::equalAttributes(entry, run.attributes); });
            if (same == table->attributes.end()) same = table->attributes.insert(table->attributes.end(), run.attributes);
            known->second = static_cast<Integer>(same - table->attributes.begin());
        }
        runs.push_back(run.range.length);
        runs.push_back(known->second);
        return true;
    });
    // string() moves any typing run into the text, so the characters written match the run lengths
    // gathered above.
    coder.encodeString_forKey(string(), "NSString");
    coder.encodeObject_forKey(Id(table), "NSAttributeTable");
    coder.encodeIntegers_forKey(runs, "NSRuns");
}

AttributedString::AttributedString(KeyedUnarchiver& coder) {
    string_ = MutableString(coder.decodeStringForKey("NSString").value_or(String()));
    std::vector<String> allowed = attributeValueClasses();
    allowed.push_back(kTableClass);
    // The table may be missing: that is accepted as long as there are no runs to look up in it, as
    // for an empty text.
    auto table = coder.decodeObjectOfClasses_forKey(allowed, "NSAttributeTable").objectAs<AttributeTable>();
    // Read as numbers and appended run after run: a text of millions of runs
    // is neither made into archive values nor looked up run by run.
    const auto runs = coder.containsValueForKey("NSRuns") ? coder.decodeIntegersForKey("NSRuns") : std::vector<Integer>();
    // An absent key has become an empty list above, so only a value that is present but not made
    // of numbers is refused here.
    if (!runs) corruptRuns("hold numbers");
    if (runs->size() % 2 != 0) corruptRuns("come in pairs");
    AttributeRuns::Appender appender;
    Integer position = 0;
    for (size_t i = 0; i < runs->size(); i += 2) {
        const Integer runLength = (*runs)[i];
        const Integer entry = (*runs)[i + 1];
        // Comparing with the units left avoids adding an untested length, which could overflow.
        // With 10 characters and a first run of 6, a second run of 5 is refused because only 4 are
        // left.
        if (runLength <= 0 || runLength > string_.length() - position) corruptRuns("fit the string");
        if (!table || entry < 0 || entry >= static_cast<Integer>(table->attributes.size())) corruptRuns("name known attributes");
        // The appender compares neighbours by value, so equal entries side by side in the archive
        // become one run and the runs stay coalesced.
        appender.append(runLength, table->attributes[static_cast<size_t>(entry)]);
        position += runLength;
    }
    // The loop already keeps position from passing the end, so this catches runs that stop short,
    // including a text with characters but no runs.
    if (position != string_.length()) corruptRuns("cover the string");
    runs_ = appender.finish();
}

}  // namespace ns
