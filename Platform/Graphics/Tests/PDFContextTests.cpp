// PDF documents written into data: pages, their sizes, the context stack.
#include "Platform/Graphics/PDFContext.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <regex>
#include <string>

namespace {

class PDFContextTests : public ns::testing::PlatformTest {};

int pageObjects(const ns::Data& data) {
    const std::string text(data.asStringView());
    // Matches the page objects and not the "/Type /Pages" node that lists them: \b finds no word
    // end between "Page" and "s". The search runs over the raw bytes, so it needs page
    // dictionaries written as plain text.
    const std::regex page("/Type /Page\\b(?!s)");
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

TEST_F(PDFContextTests, PagesOfTheContextBoundsOrTheirOwn) {
    auto data = std::make_shared<ns::Data>();
    // An empty rectangle selects the default page, 612 x 792 points, which is 8.5 x 11 inches at
    // 72 to the inch.
    ASSERT_TRUE(ui::GraphicsBeginPDFContextToData(data, ns::Rect{}));
    EXPECT_EQ(ui::GraphicsGetPDFContextBounds(), ns::MakeRect(0, 0, 612, 792));
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);
    ui::GraphicsBeginPDFPage();
    ASSERT_NE(ui::GraphicsGetCurrentContext(), nullptr);
    ui::GraphicsGetCurrentContext()->scaleCTM(2, 2);  // must not reach the next page
    ui::GraphicsGetCurrentContext()->fillRect(ns::MakeRect(10, 10, 20, 20));
    // Starting this page also ends the one before, with no call in between.
    ui::GraphicsBeginPDFPageWithInfo(ns::MakeRect(0, 0, 300, 400));
    ui::GraphicsGetCurrentContext()->fillRect(ns::MakeRect(10, 10, 20, 20));
    EXPECT_TRUE(ui::GraphicsEndPDFContext());
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);

    const std::string text(data->asStringView());
    // rfind limited to position 0 tests only whether the text starts with the header.
    EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
    EXPECT_NE(text.find("%%EOF"), std::string::npos);
    EXPECT_EQ(pageObjects(*data), 2);
    EXPECT_NE(text.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
    EXPECT_NE(text.find("/MediaBox [ 0 0 300 400 ]"), std::string::npos);
    // The PDF context is already gone, so a second end reports failure.
    EXPECT_FALSE(ui::GraphicsEndPDFContext());
}

TEST_F(PDFContextTests, ContextsCountTheirPagesAndRefuseNilData) {
    EXPECT_EQ(ui::PDFContext::contextWithData_bounds(nullptr, ns::Rect{}), nullptr);
    auto data = std::make_shared<ns::Data>();
    auto context = ui::PDFContext::contextWithData_bounds(data, ns::MakeRect(0, 0, 100, 100));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->pageContext(), nullptr);
    for (int i = 0; i < 3; ++i) context->beginPageWithBounds(ns::Rect{});
    EXPECT_EQ(context->pageCount(), 3);
    // Closing ends the last page and the document, so the data is searched only afterwards.
    EXPECT_TRUE(context->close());
    EXPECT_EQ(context->pageContext(), nullptr);
    EXPECT_EQ(pageObjects(*data), 3);
}

}  // namespace
