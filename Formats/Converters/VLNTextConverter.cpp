// The document converter's content, archive and copy.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Platform/Text/StyledTextCoding.hpp"

#include <typeinfo>
#include <utility>

VLNTextConverter::VLNTextConverter(ns::KeyedUnarchiver& coder) : VLNEvernote(coder) {
    setPDocumentType(coder.decodeStringForKey(cVLN_PropertyKey_DocumentType));
    auto type = coder.decodeObjectForKey(cVLN_PropertyKey_ContentType);
    pContentType_ = type.isNumber() ? type.integerValue() : VLNContentTypeNone;
    const auto classes = ui::styledTextArchiveClasses();
    if (auto text = coder.decodeObjectOfClasses_forKey(classes, cVLN_PropertyKey_Attributed).objectAs<ns::AttributedString>()) {
        // The text the archive stores as mutable (as this converter writes
        // it) is taken over, not copied: a long text is not held twice while
        // the archive is read.
        auto decoded = std::dynamic_pointer_cast<ns::MutableAttributedString>(text);
        pAttributed_ = decoded && typeid(*decoded) == typeid(ns::MutableAttributedString)
                           ? std::make_shared<ns::MutableAttributedString>(std::move(*decoded))
                           : std::make_shared<ns::MutableAttributedString>(*text);
    }
    pBaseFont_ = coder.decodeObjectOfClasses_forKey(classes, cVLN_PropertyKey_BaseFont).objectAs<ui::Font>();

    if (pContentType_ < VLNContentTypeNone || pContentType_ > VLNContentTypeStyledText) pContentType_ = VLNContentTypeNone;
    // Editable text claimed without text reads as no content; a preview holds none.
    if (pContentType_ == VLNContentTypeStyledText && !pAttributed_) pContentType_ = VLNContentTypeNone;
    if (pContentType_ == VLNContentTypePreview) setPreviewContent();
}

void VLNTextConverter::encodeWithCoder(ns::KeyedArchiver& coder) const {
    VLNEvernote::encodeWithCoder(coder);
    coder.encodeObject_forKey(ns::Id(pDocumentType()), cVLN_PropertyKey_DocumentType);
    coder.encodeInteger_forKey(pContentType_, cVLN_PropertyKey_ContentType);
    coder.encodeObject_forKey(ns::Id(pAttributed_), cVLN_PropertyKey_Attributed);
    coder.encodeObject_forKey(ns::Id(pBaseFont_), cVLN_PropertyKey_BaseFont);
}

void VLNTextConverter::registerArchiveClass() {
    static const bool registered = ns::KeyedUnarchiver::registerClass<VLNTextConverter>(cVLNTextConverterClassName);
    (void)registered;
}

void VLNTextConverter::registerAsFactory() {
    registerArchiveClass();
    VLNTextConverting::registerFactory(
        [](const std::optional<ns::Data>& content, const std::shared_ptr<VLNDocument>& document, Completion completion) -> ConverterPtr {
            return initWithContent_forVLNDocument_withCompletion(content, document, std::move(completion));
        });
}

std::optional<ns::String> VLNTextConverter::getPlainString() const {
    if (!pAttributed_) return std::nullopt;
    return pAttributed_->string();
}

void VLNTextConverter::updateAttributedString_withBaseFont(const ns::AttributedStringPtr& text, const ui::FontPtr& font) {
    // The text held before goes first: a long document is not held by the
    // converter twice while its new text is copied in. `text` keeps its own.
    // The import's record named that text as the import's result; it is no
    // longer the document's text, and the record would keep it alive.
    if (pImportResult_.text == pAttributed_) pImportResult_.text.reset();
    pAttributed_.reset();
    pAttributed_ = text ? std::make_shared<ns::MutableAttributedString>(*text) : std::make_shared<ns::MutableAttributedString>();
    pBaseFont_ = font;
    pContentType_ = VLNContentTypeStyledText;
}

void VLNTextConverter::setPreviewContent() {
    pAttributed_.reset();
    pBaseFont_.reset();
    pContentType_ = VLNContentTypePreview;
}

VLNTextConverterObjectPtr VLNTextConverter::copyWithZone() const {
    registerArchiveClass();
    // The archiver takes shared objects; this one stays owned by its owner.
    const std::shared_ptr<const VLNTextConverter> self(this, [](const VLNTextConverter*) {});
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(self), true, &error);
    if (!data) return nullptr;
    return ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<VLNTextConverter>({cVLNTextConverterClassName}, *data,
                                                                                          &error);
}
