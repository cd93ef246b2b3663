#include "Platform/Data/ManagedObject.hpp"
#include "Platform/Data/ObjectList.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Thousands of objects added, removed in runs and singly, some added back:
// the table grows many times and closes long runs of removed entries, and
// the list must still answer membership and order exactly like a plain
// vector kept beside it.
TEST(ObjectList, MembershipAndOrderSurviveGrowthAndRemovals) {
    std::vector<std::shared_ptr<cd::ManagedObject>> objects;
    for (int i = 0; i < 5000; ++i) objects.push_back(std::make_shared<cd::ManagedObject>());
    cd::ObjectList list;
    std::vector<std::shared_ptr<cd::ManagedObject>> expected;
    auto remove = [&](size_t i) {
        EXPECT_TRUE(list.remove(objects[i].get()));
        expected.erase(std::find(expected.begin(), expected.end(), objects[i]));
    };
    for (const auto& o : objects) {
        ASSERT_TRUE(list.add(o));
        expected.push_back(o);
    }
    EXPECT_FALSE(list.add(objects[17]));  // already there: keeps its place
    for (size_t i = 0; i < objects.size(); i += 3) remove(i);
    for (size_t i = 1000; i < 2000; ++i)
        if (i % 3 != 0) remove(i);
    for (size_t i = 0; i < 300; i += 3) {
        ASSERT_TRUE(list.add(objects[i]));  // back at the end
        expected.push_back(objects[i]);
    }
    EXPECT_FALSE(list.remove(objects[3000].get()));
    EXPECT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const bool listed = std::find(expected.begin(), expected.end(), objects[i]) != expected.end();
        ASSERT_EQ(list.contains(objects[i].get()), listed) << "object " << i;
    }
    EXPECT_EQ(list.objects(), expected);
    // After the holes are closed the places still point at the right slots.
    remove(2);
    remove(4999);
    EXPECT_EQ(list.objects(), expected);

    for (const auto& o : expected) EXPECT_TRUE(list.remove(o.get()));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.objects().empty());
    EXPECT_TRUE(list.add(objects[0]));
    EXPECT_EQ(list.objects(), std::vector{objects[0]});
}

}  // namespace
