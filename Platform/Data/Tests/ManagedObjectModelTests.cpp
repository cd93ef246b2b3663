/*
 * Checks how managed object models are read from JSON: from a versioned model directory, from one
 * version file inside it and from text in memory. The first test loads the library model and walks
 * from an entity to its attributes and linked relationships. The second feeds in broken models and
 * a missing path, and expects no model but an error whose code tells unreadable content from an
 * absent file.
 */
#include "Platform/Testing/TestData.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/ManagedObjectModel.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ManagedObjectModel, LoadsTheCurrentVersionOfAModelResource) {
    ns::ErrorPtr error;
    auto model = cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd", &error);
    ASSERT_TRUE(model) << error->description().UTF8String();
    const cd::EntityDescription* book = model->entityNamed("Book");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->managedObjectClassName, ns::String("Book"));
    ASSERT_TRUE(book->propertyNamed("pSize"));  // only in the current version
    EXPECT_EQ(book->propertyNamed("pSize")->attributeType, cd::AttributeType::UnsignedInteger64);
    EXPECT_EQ(book->propertyNamed("pFlag")->defaultValue, ns::Id(true));
    // Relationships are compared by identity: the destination must be the very entity the model
    // finds by name, and following inverse twice must lead back to this same description, not to
    // an equal copy.
    const cd::PropertyDescription* shelf = book->propertyNamed("pShelf");
    ASSERT_TRUE(shelf && shelf->inverse && shelf->destination);
    EXPECT_EQ(shelf->destination, model->entityNamed("Shelf"));
    EXPECT_TRUE(shelf->inverse->toMany);
    EXPECT_EQ(shelf->inverse->inverse, shelf);
    EXPECT_FALSE(model->entityNamed("Missing"));

    // Naming a file inside the directory loads that version instead of the current one. It differs
    // from the current model by at least pSize, so the two must not count as compatible.
    auto older = cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd/Library 1.json");
    ASSERT_TRUE(older);
    EXPECT_FALSE(older->isCompatibleWithStoreModel(*model));
}

TEST(ManagedObjectModel, MissingOrUnreadableModelsGiveNilAndAnError) {
    struct Case { const char* label; const char* json; ns::Integer code; };
    // Each model is meant to break one rule. In the SQL case the JSON itself is well formed: the
    // escaped quote decodes into the entity name, so it is the name that must be refused.
    const Case cases[] = {
        {"not JSON", "{entities", cd::NSFileReadCorruptFileError},
        {"no entity list", "{}", cd::NSFileReadCorruptFileError},
        {"name with SQL", R"({"entities":[{"name":"Book\"; DROP TABLE x; --"}]})", cd::NSFileReadCorruptFileError},
        {"reserved column name", R"({"entities":[{"name":"Book","attributes":[{"name":"Z_PK","type":"int64"}]}]})",
         cd::NSFileReadCorruptFileError},
        {"unknown type", R"({"entities":[{"name":"Book","attributes":[{"name":"a","type":"float128"}]}]})",
         cd::NSFileReadCorruptFileError},
        {"default of the wrong kind",
         R"({"entities":[{"name":"Book","attributes":[{"name":"a","type":"int64","default":"x"}]}]})",
         cd::NSFileReadCorruptFileError},
        {"unknown destination", R"({"entities":[{"name":"Book","relationships":[{"name":"r","destination":"Nope"}]}]})",
         cd::NSFileReadCorruptFileError},
        {"to-many without inverse",
         R"({"entities":[{"name":"Book","relationships":[{"name":"r","destination":"Book","toMany":true}]}]})",
         cd::NSFileReadCorruptFileError},
        {"duplicate entity", R"({"entities":[{"name":"Book"},{"name":"Book"}]})", cd::NSFileReadCorruptFileError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh pointer for each case, so an error left by an earlier one cannot satisfy the
        // check below.
        ns::ErrorPtr error;
        EXPECT_FALSE(cd::ManagedObjectModel::modelWithJSON(c.json, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
    }
    ns::ErrorPtr error;
    EXPECT_FALSE(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Missing.momd", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSFileReadNoSuchFileError);
}

}  // namespace
