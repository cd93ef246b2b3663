// Loading object models from their JSON resource and linking relationships.
#include "Platform/Data/ManagedObjectModel.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace cd {

namespace {

using nlohmann::json;

// Turns the JSON text of an object model into linked entity descriptions, plus a canonical text
// that identifies the tables they need. A path goes through initWithContentsOfURL, which picks the
// version file, to modelWithJSON, which reads the entities first and connects their relationships
// in a second pass, since a destination may come later in the file. The helpers reject bad input
// by throwing ModelError; modelWithJSON catches it together with the JSON library's exceptions, so
// callers get null and an error. The model owns its entities, so pointers to them must not outlive
// it.
struct ModelError {
    ns::String message;
};

// Used in both directions: readEntity turns the word into the type, and canonical writes the word
// back. The words therefore end up inside store files, and renaming one would make existing stores
// fail to match or to load.
const std::pair<const char*, AttributeType> kAttributeTypes[] = {
    {"int16", AttributeType::Integer16}, {"int32", AttributeType::Integer32}, {"int64", AttributeType::Integer64},
    {"uint64", AttributeType::UnsignedInteger64}, {"bool", AttributeType::Boolean}, {"double", AttributeType::Double},
    {"string", AttributeType::String}, {"date", AttributeType::Date}, {"binary", AttributeType::Binary},
    {"transformable", AttributeType::Transformable}};
const std::pair<const char*, DeleteRule> kDeleteRules[] = {
    {"nullify", DeleteRule::Nullify}, {"cascade", DeleteRule::Cascade}, {"deny", DeleteRule::Deny},
    {"noAction", DeleteRule::NoAction}};

// Names become table and column names, so only plain identifiers are
// accepted, and the store's own "Z_" columns are reserved.
ns::String identifier(const json& object, const char* key, bool required = true) {
    // An absent optional name comes back as the empty string, which the linking pass reads as "no
    // inverse". A name that is present but empty is refused even when it is optional.
    if (!object.contains(key)) {
        if (required) throw ModelError{ns::stringWithFormat("missing \"%s\"", key)};
        return {};
    }
    if (!object[key].is_string()) throw ModelError{ns::stringWithFormat("\"%s\" is not a string", key)};
    std::string name = object[key].get<std::string>();
    // The empty check comes first so that name[0] is only read when there is a character. "page_2"
    // passes; "2page", "my-page" and "Z_PK" do not.
    bool valid = !name.empty() && name.size() <= 128 && !name.starts_with("Z_") &&
                 !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
        valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (!valid) throw ModelError{ns::stringWithFormat("\"%s\" is not a valid name", name.c_str())};
    return ns::String(name);
}

// The match is exact and case-sensitive: "Int16" is refused although "int16" is known. An
// attribute without a type arrives here as the empty string, matches nothing and is refused as
// well.
template <class T, std::size_t N>
T lookUp(const std::pair<const char*, T> (&table)[N], const std::string& word, const char* what) {
    for (const auto& [text, value] : table)
        if (word == text) return value;
    throw ModelError{ns::stringWithFormat("unknown %s \"%s\"", what, word.c_str())};
}

// The fallback stands in for a missing key only. A value of another kind, such as 1 for true, is
// an error and not a silent default.
bool flag(const json& object, const char* key, bool fallback) {
    if (!object.contains(key)) return fallback;
    if (!object[key].is_boolean()) throw ModelError{ns::stringWithFormat("\"%s\" is not a boolean", key)};
    return object[key].get<bool>();
}

// Accepts a default only when its JSON kind suits the attribute: 1.5 for an int64 throws, while 3
// for a double is taken. A date is given as seconds from the reference date. Binary and
// transformable attributes fall to the last case, so for them a default other than null is
// refused.
ns::Id defaultValue(const json& value, AttributeType type) {
    if (value.is_null()) return {};
    switch (type) {
    case AttributeType::Integer16: case AttributeType::Integer32: case AttributeType::Integer64:
        if (value.is_number_integer()) return ns::Id(value.get<ns::Integer>());
        break;
    case AttributeType::UnsignedInteger64:
        if (value.is_number_unsigned()) return ns::Id(value.get<ns::UInteger>());
        break;
    case AttributeType::Boolean:
        if (value.is_boolean()) return ns::Id(value.get<bool>());
        break;
    case AttributeType::Double:
        if (value.is_number()) return ns::Id(value.get<double>());
        break;
    case AttributeType::String:
        if (value.is_string()) return ns::Id(ns::String(value.get<std::string>()));
        break;
    case AttributeType::Date:
        if (value.is_number()) return ns::Id(ns::Date::dateWithTimeIntervalSinceReferenceDate(value.get<double>()));
        break;
    default: break;
    }
    throw ModelError{u"default value does not fit its attribute type"};
}

// Fills one entity, attributes before relationships. Destinations and inverses are kept as names
// here; modelWithJSON resolves them once all entities have been read.
void readEntity(const json& object, EntityDescription& entity) {
    if (!object.is_object()) throw ModelError{u"an entity is not an object"};
    entity.name = identifier(object, "name");
    entity.managedObjectClassName = object.contains("className") ? identifier(object, "className") : entity.name;
    entity.renamingIdentifier = identifier(object, "renamingIdentifier", false);
    // Attributes and relationships share one list, so a relationship may not reuse an attribute's
    // name either. It has to run before the property is appended, or the property would collide
    // with itself.
    auto names = [&](const PropertyDescription& p) {
        for (const auto& other : entity.properties)
            if (other.name == p.name) throw ModelError{ns::stringWithFormat("duplicate property %@", p.name)};
    };
    for (const auto& a : object.value("attributes", json::array())) {
        PropertyDescription p;
        p.name = identifier(a, "name");
        names(p);
        p.attributeType = lookUp(kAttributeTypes, a.value("type", std::string()), "attribute type");
        p.optional = flag(a, "optional", true);
        p.renamingIdentifier = identifier(a, "renamingIdentifier", false);
        p.defaultValue = defaultValue(a.value("default", json()), p.attributeType);
        if (a.contains("valueTransformerName") && a["valueTransformerName"].is_string())
            p.valueTransformerName = ns::String(a["valueTransformerName"].get<std::string>());
        for (const auto& name : a.value("allowedClasses", json::array())) {
            if (!name.is_string()) throw ModelError{u"allowedClasses holds a name that is not a string"};
            p.allowedClasses.push_back(ns::String(name.get<std::string>()));
        }
        // Taken before the append, so that entity.properties[p.index] is the property itself.
        // Stored rows keep their values in the same positions, so the index must stay in step with
        // the list.
        p.index = entity.properties.size();
        entity.properties.push_back(std::move(p));
    }
    for (const auto& r : object.value("relationships", json::array())) {
        PropertyDescription p;
        p.isRelationship = true;
        p.name = identifier(r, "name");
        names(p);
        p.destinationEntityName = identifier(r, "destination");
        p.inverseName = identifier(r, "inverse", false);
        p.toMany = flag(r, "toMany", false);
        p.optional = flag(r, "optional", true);
        p.renamingIdentifier = identifier(r, "renamingIdentifier", false);
        p.deleteRule = lookUp(kDeleteRules, r.value("deleteRule", std::string("nullify")), "delete rule");
        p.index = entity.properties.size();
        entity.properties.push_back(std::move(p));
    }
}

// The stored shape of an entity: what its table holds. Class names, defaults,
// renaming identifiers, delete rules and transformers are left out, so that
// changing them needs no migration of existing stores.
json canonical(const EntityDescription& entity) {
    // Array order is kept, so moving an attribute or an entity within the model file changes the
    // text and makes the model differ from a store written before. The keys are those readEntity
    // understands, because a store's copy is loaded again through modelWithJSON.
    json attributes = json::array(), relationships = json::array();
    for (const auto& p : entity.properties) {
        json item = {{"name", p.name.UTF8String()}, {"optional", p.optional}};
        if (p.isRelationship) {
            item["destination"] = p.destinationEntityName.UTF8String();
            // Left out when there is none: an empty string would be refused by identifier when the
            // text is read back.
            if (!p.inverseName.isEmpty()) item["inverse"] = p.inverseName.UTF8String();
            item["toMany"] = p.toMany;
            relationships.push_back(item);
        } else {
            for (const auto& [text, type] : kAttributeTypes)
                if (type == p.attributeType) item["type"] = text;
            attributes.push_back(item);
        }
    }
    return {{"name", entity.name.UTF8String()}, {"attributes", attributes}, {"relationships", relationships}};
}

// Nullopt means the file could not be opened or read. An empty file yields an empty string, which
// then fails as JSON, so it is reported as corrupt and not as missing.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

void setError(ns::ErrorPtr* error, ns::Integer code, const ns::String& message) {
    if (error) *error = storeError(code, message);
}

}  // namespace

const EntityDescription* ManagedObjectModel::entityNamed(const ns::String& name) const {
    for (const auto& entity : entities_)
        if (entity->name == name) return entity.get();
    return nullptr;
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::modelWithJSON(std::string_view text, ns::ErrorPtr* error) {
    auto model = std::make_shared<ManagedObjectModel>();
    try {
        json document = json::parse(text);
        if (!document.is_object() || !document.contains("entities") || !document["entities"].is_array())
            throw ModelError{u"no entity list"};
        for (const auto& e : document["entities"]) {
            auto entity = std::make_unique<EntityDescription>();
            readEntity(e, *entity);
            // Checked before the entity joins the list, where the search would find the entity
            // itself.
            if (model->entityNamed(entity->name)) throw ModelError{ns::stringWithFormat("duplicate entity %@", entity->name)};
            model->entities_.push_back(std::move(entity));
        }
        // Link relationships now that every entity has its final address.
        for (auto& entity : model->entities_) {
            for (auto& p : entity->properties) {
                if (!p.isRelationship) continue;
                p.destination = model->entityNamed(p.destinationEntityName);
                if (!p.destination) throw ModelError{ns::stringWithFormat("unknown destination %@", p.destinationEntityName)};
                if (!p.inverseName.isEmpty()) {
                    // Points into the destination's property list. That is sound because no
                    // property is added to an entity after the first pass.
                    p.inverse = p.destination->propertyNamed(p.inverseName);
                    // Both ends must name each other. If VLNPage.pDocument names pPage as its
                    // inverse, then VLNDocument.pPage must be a relationship with the inverse
                    // pDocument and the destination VLNPage.
                    if (!p.inverse || !p.inverse->isRelationship || p.inverse->inverseName != p.name ||
                        p.inverse->destinationEntityName != entity->name)
                        throw ModelError{ns::stringWithFormat("relationship %@ has no matching inverse", p.name)};
                }
                // A to-many side is found by searching the other entity for rows whose to-one
                // column holds this object's key, so that column has to exist. Reading toMany of
                // the inverse is possible in either order, as the first pass has set it for every
                // entity.
                if (p.toMany && (!p.inverse || p.inverse->toMany))
                    throw ModelError{ns::stringWithFormat("to-many relationship %@ needs a to-one inverse", p.name)};
            }
        }
        json entities = json::array();
        for (const auto& entity : model->entities_) entities.push_back(canonical(*entity));
        model->canonicalJSON_ = json{{"entities", entities}}.dump();
    } catch (const ModelError& e) {
        setError(error, NSFileReadCorruptFileError, ns::stringWithFormat("The model could not be read: %@.", e.message));
        return nullptr;
    } catch (const json::exception& e) {
        setError(error, NSFileReadCorruptFileError, ns::stringWithFormat("The model could not be read: %s.", e.what()));
        return nullptr;
    }
    return model;
}

// A folder is resolved to its current version file first; another path is taken as the version
// file itself.
std::shared_ptr<ManagedObjectModel> ManagedObjectModel::initWithContentsOfURL(const ns::String& path, ns::ErrorPtr* error) {
    std::filesystem::path location(path.UTF8String());
    std::error_code ec;
    // With an error code the test does not throw. A path that does not exist counts as no folder
    // and ends at the missing-file error below.
    if (std::filesystem::is_directory(location, ec)) {
        auto info = readFile(location / "VersionInfo.json");
        std::string current;
        // Broken JSON, a missing "current" and one that is not a string all leave the name empty,
        // so the check below handles them together with an absent VersionInfo.json.
        try {
            if (info) current = json::parse(*info).at("current").get<std::string>();
        } catch (const json::exception&) {
        }
        // A slash is refused so that the version file is looked for directly in the model's
        // folder.
        if (current.empty() || current.find('/') != std::string::npos) {
            setError(error, info ? NSFileReadCorruptFileError : NSFileReadNoSuchFileError,
                     ns::stringWithFormat("The model at %@ names no current version.", path));
            return nullptr;
        }
        // With "Name 2" as the current version the file becomes "Name 2.json" in that folder.
        location /= current + ".json";
    }
    auto text = readFile(location);
    if (!text) {
        setError(error, NSFileReadNoSuchFileError, ns::stringWithFormat("No model file at %s.", location.c_str()));
        return nullptr;
    }
    return modelWithJSON(*text, error);
}

// The pointer goes into the properties vector and is valid only until that vector changes or the
// entity is destroyed.
const PropertyDescription* EntityDescription::propertyNamed(const ns::String& propertyName) const {
    for (const auto& p : properties)
        if (p.name == propertyName) return &p;
    return nullptr;
}

}  // namespace cd
