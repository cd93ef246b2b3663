// E-mail text, text messages and social posts: which part of the text goes,
// a photo for a post, fitting the text to the service (flattened, trimmed,
// shortened or split into a chain) and the composers one after another.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Share/ShareChoice.hpp"
#include "Formats/Share/VLNShareTextFitting.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/Controllers/ImagePickerSources.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Toolkit/Pickers/NYXImagePickerController.hpp"
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace Fit = VLNShareTextFitting;

namespace {

// Looked up before the original image in the picker's result, so a picture the user cropped or
// scaled goes out in its edited form.
const ns::String cEditedImage = u"UIImagePickerControllerEditedImage";

// One place a photo can come from, paired with the localization key of its button in the photo
// question.
struct PhotoSource {
    svc::ImagePickerControllerSourceType type;
    const char16_t* key;
};
// The order here is the order of the buttons. composMessageWithImageFor_withText drops the sources
// the device lacks and keeps the rest in this order.
constexpr PhotoSource kPhotoSources[] = {
    {svc::ImagePickerControllerSourceType::PhotoLibrary, u"VLN_Share_Photo_Album"},
    {svc::ImagePickerControllerSourceType::Camera, u"VLN_Share_Photo_Camera"},
    {svc::ImagePickerControllerSourceType::SavedPhotosAlbum, u"VLN_Share_Photo_CameraRoll"},
};

// One way to fit the text: the text to split and the chunk size.
struct LengthChoice {
    ns::String title;
    ns::String text;
    // Handed on unchanged as chunkSize, so it decides whether the text goes out whole or as a
    // chain.
    ns::Integer chunk;
};

}  // namespace

// Heads the dialogs of all three steps (text part, photo, length) and is also put into the length
// message. An unknown service type yields an empty title and no error.
ns::String VLNShareViewController::getAlertTitleForService(const ns::String& serviceType) const {
    if (serviceType == svc::SocialServiceTypeTwitter) return ns::LocalizedString(u"VLN_Share_Tweet_Service");
    if (serviceType == svc::SocialServiceTypeSinaWeibo) return ns::LocalizedString(u"VLN_Share_Sina_Service");
    if (serviceType == svc::SocialServiceTypeTencentWeibo) return ns::LocalizedString(u"VLN_Share_Tencent_Service");
    if (serviceType == Fit::cServiceTypeSendTextMessage)
        return ns::LocalizedString(UIDevice_NYXAdditions::isPhoneDevice() ? u"VLN_Share_TextMessage_Service_iPhone" : u"VLN_Share_TextMessage_Service_Other");
    if (serviceType == Fit::cServiceTypeSendEmailText) return ns::LocalizedString(u"VLN_Share_Email_Service");
    return ns::String();
}

// First step for a text or post entry: collects the parts of the text worth offering and asks
// which one to send. The whole text always comes first, and the other parts are added only when
// they differ from it or are the user's own selection.
void VLNShareViewController::composeMessageFor(const ns::String& serviceType) {
    if (!pTextView) return;
    const ns::String whole = pTextView->text();
    const ns::Range all{0, whole.length()};
    std::vector<std::pair<ns::String, ns::Range>> options = {{ns::LocalizedString(u"VLN_Share_TextPart_All"), all}};
    const ns::Range selection = pTextView->selectedRange();
    // A selection past the text's end (a stale one) counts as none.
    if (selection.location != ns::NotFound && selection.max() <= whole.length()) {
        // A bare caret offers no selection entry, but it still serves below to find the word,
        // sentence and paragraph around it.
        if (selection.length > 0) options.emplace_back(ns::LocalizedString(u"VLN_Share_TextPart_Selection"), selection);
        const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(whole, selection);
        if (word.location != ns::NotFound) {
            ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(whole, word);
            const ns::Range paragraph = NSString_NYXAdditions::paragraphRangeAt(whole, word);
            // A sentence longer than its paragraph is cut back to the paragraph, and the next test
            // then drops it as a duplicate. With a sentence of 40 characters in a paragraph of 25,
            // only the paragraph is offered. If that paragraph is the whole text, neither is.
            if (paragraph.length < sentence.length) sentence = paragraph;
            if (sentence.length > 0 && sentence != paragraph && sentence != all)
                options.emplace_back(ns::LocalizedString(u"VLN_Share_TextPart_Sentence"), sentence);
            if (paragraph.length > 0 && paragraph != all) options.emplace_back(ns::LocalizedString(u"VLN_Share_TextPart_Paragraph"), paragraph);
        }
    }
    std::weak_ptr<VLNShareViewController> weak = self();
    // Shared by the direct way and the dialog's answer. It reads the text view again, because the
    // menu or its text view can be gone by the time the user answers. E-mail takes the range
    // itself, while the other services get the text cut out and go on to the photo step.
    auto goOn = [weak, serviceType](ns::Range range) {
        auto menu = weak.lock();
        if (!menu || !menu->pTextView) return;
        if (serviceType == Fit::cServiceTypeSendEmailText) menu->sendEmailTextWithRange(range);
        else menu->composMessageWithImageFor_withText(serviceType, menu->pTextView->text().substringWithRange(range));
    };
    // Only the whole text is on offer, so there is nothing to ask.
    if (options.size() == 1) {
        goOn(all);
        return;
    }
    // Titles and options run in parallel, and the index the dialog returns picks from both.
    std::vector<ns::String> titles;
    for (const auto& option : options) titles.push_back(option.first);
    const ns::String selectionTitle = ns::LocalizedString(u"VLN_Share_TextPart_Selection");
    ShareChoice::ask(getAlertTitleForService(serviceType), ns::LocalizedString(u"VLN_Share_TextPart_Message"), ns::LocalizedString(u"VLN_Dialog_Cancel"), titles,
                     [weak, options, selectionTitle, goOn](std::optional<std::size_t> index) {
                         auto menu = weak.lock();
                         // No index means the user cancelled: nothing is sent and the menu stays
                         // open.
                         if (!menu || !index || !menu->pTextView) return;
                         ns::Range range = options[*index].second;
                         // The selection as it is when the user chooses.
                         if (options[*index].first == selectionTitle) {
                             range = menu->pTextView->selectedRange();
                             // The bounds are tested again, since both the text and the selection
                             // may have changed while the dialog was open. A range that no longer
                             // fits ends the action.
                             if (range.location == ns::NotFound || range.max() > menu->pTextView->text().length()) return;
                         }
                         goOn(range);
                     });
}

// Second step: settles whether a photo goes along, then passes the text on to be fitted. A service
// type unknown to Fit ends here without a message.
void VLNShareViewController::composMessageWithImageFor_withText(const ns::String& serviceType, const ns::String& composed) {
    auto service = Fit::serviceForType(serviceType);
    if (!service) return;
    std::vector<PhotoSource> sources;
    if (service->offersPhoto)
        for (const auto& source : kPhotoSources)
            if (svc::ImagePickerSources::isSourceTypeAvailable(source.type)) sources.push_back(source);
    // Reached when the service takes no photo or the device offers no source; the text then goes
    // on alone, without a question.
    if (sources.empty()) {
        composeTrimmedMessageFor_withText_andImage(serviceType, composed, nullptr);
        return;
    }
    std::vector<ns::String> titles;
    for (const auto& source : sources) titles.push_back(ns::LocalizedString(source.key));
    std::weak_ptr<VLNShareViewController> weak = self();
    // The cancel button reads "No" here, so a missing index means "without a photo" and the post
    // goes on, unlike in composeMessageFor, where it stops everything.
    ShareChoice::ask(getAlertTitleForService(serviceType), ns::LocalizedString(u"VLN_Share_Photo_Message"), ns::LocalizedString(u"VLN_Dialog_No"), titles,
                     [weak, sources, serviceType, composed](std::optional<std::size_t> index) {
                         auto menu = weak.lock();
                         if (!menu) return;
                         if (!index) {
                             menu->composeTrimmedMessageFor_withText_andImage(serviceType, composed, nullptr);
                             return;
                         }
                         auto picker = std::make_shared<NYXImagePickerController>();
                         // The index counts the filtered sources, not kPhotoSources, which is why
                         // the callback carries its own copy of that list.
                         picker->setSourceType(sources[*index].type);
                         picker->presentOnViewController_animated_withCompletion(
                             menu, true, [weak, serviceType, composed](NYXImagePickerController&, const std::optional<ns::Dictionary>& info) {
                                 auto again = weak.lock();
                                 if (!again) return;
                                 ui::ImagePtr image;
                                 // A result without info, or with neither image in it, leaves the
                                 // picture null.
                                 if (info) {
                                     image = info->objectForKey(cEditedImage).objectAs<ui::Image>();
                                     if (!image) image = info->objectForKey(svc::UIImagePickerControllerOriginalImage).objectAs<ui::Image>();
                                 }
                                 // Backing out of the picker leads to the photo question again,
                                 // where the user can choose another source or decline. The text
                                 // is not posted without the picture that was asked for.
                                 if (image) again->composeTrimmedMessageFor_withText_andImage(serviceType, composed, image);
                                 else again->composMessageWithImageFor_withText(serviceType, composed);
                             });
                     });
}

// Third step: trims the text, counts it in the service's own unit and compares it with the limit.
// A text that fits goes straight to the composer; otherwise the user chooses between shortening
// and, where the text is not too long for it, a chain of messages.
void VLNShareViewController::composeTrimmedMessageFor_withText_andImage(const ns::String& serviceType, const ns::String& original,
                                                                        const ui::ImagePtr& image) {
    auto service = Fit::serviceForType(serviceType);
    if (!service) return;
    const bool withPhoto = image != nullptr;
    const ns::String trimmed = Fit::trimmedText(*service, original);
    const ns::Integer count = Fit::count(*service, trimmed);
    // The photo has to be settled before this step, because the limit depends on whether one goes
    // along.
    const ns::Integer limit = Fit::effectiveLimit(*service, withPhoto);
    const bool tooLong = count > limit;
    const ns::String title = getAlertTitleForService(serviceType);
    std::weak_ptr<VLNShareViewController> weak = self();
    // The common exit of this method. The false at the end marks the first message of a chain; the
    // later ones are started by the composer step itself.
    auto split = [weak, serviceType, image](const ns::String& fitted, ns::Integer chunk) {
        if (auto menu = weak.lock())
            menu->composeMultipleMessagesFor_withText_image_andChunkSize_isFollowUp(serviceType, fitted, image, chunk, false);
    };
    // Keeps its own copy of the choices, since the answer arrives after this method has returned.
    // Cancelling sends nothing.
    auto ask = [weak, title, split](const ns::String& message, const std::vector<LengthChoice>& choices) {
        std::vector<ns::String> titles;
        for (const auto& choice : choices) titles.push_back(choice.title);
        ShareChoice::ask(title, message, ns::LocalizedString(u"VLN_Dialog_Cancel"), titles, [weak, choices, split](std::optional<std::size_t> index) {
            if (weak.lock() && index) split(choices[*index].text, choices[*index].chunk);
        });
    };

    // Phones have two thresholds to respect, the size of a single text message and the service's
    // limit. On other devices text messages take the general way further down.
    if (serviceType == Fit::cServiceTypeSendTextMessage && UIDevice_NYXAdditions::isPhoneDevice()) {
        const ns::Integer single = Fit::cSingleTextMessage;
        std::vector<LengthChoice> choices;
        if (count > single) {
            choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Shorten_SMS"), Fit::shortenedToLength(trimmed, single - 4), service->limit});
            // A chain is offered only while the text fits the allowed number of messages: each
            // takes up single - 8 characters, and 8 are added once. If single were 160 and
            // messages 3, the bound would be 3 * 152 + 8 = 464, so 464 characters could be split
            // and 465 could not.
            if (count <= service->messages * (single - 8) + 8)
                choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Multiple_SMS"), trimmed, single});
        }
        if (tooLong) {
            choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Shorten_Other"), Fit::shortenedToLength(trimmed, limit - 4), service->limit});
            // The cap is asked for without a photo, as the message composer below is given a body
            // and no image.
            if (count <= Fit::cap(*service, false)) choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Multiple_Other"), trimmed, service->limit});
        } else if (!choices.empty()) {
            // Longer than a single message but within the limit: besides shortening and splitting,
            // the user may send the text as it is, with the service's limit as the chunk.
            choices.push_back({ns::String::stringWithFormat(ns::LocalizedString(u"VLN_Share_TextLength_Shorten_No"), count), trimmed, service->limit});
        }
        // No choices means the text fits a single message and the limit, so it goes out without a
        // question.
        if (choices.empty()) split(trimmed, single);
        else ask(ns::String::stringWithFormat(ns::LocalizedString(u"VLN_Share_TextLength_MessageSMS"), count), choices);
        return;
    }

    // Both wordings receive the same arguments in the same order: service title, limit, photo note
    // (empty without a photo) and count. A translation has to keep to that order.
    const ns::String message = ns::String::stringWithFormat(
        ns::LocalizedString(service->countsWords ? u"VLN_Share_TextLength_MessageWord" : u"VLN_Share_TextLength_MessageChar"), title, limit,
        withPhoto ? ns::LocalizedString(u"VLN_Share_TextLength_MessageImage") : ns::String(), count);
    if (!tooLong) {
        // For a service that counts words, the limit is no measure for the chunk, which is in
        // characters: 60 words of text would be cut after 60 characters. The huge chunk keeps such
        // a post in one piece.
        split(trimmed, service->countsWords ? std::numeric_limits<ns::Integer>::max() / 2 : service->limit);
        return;
    }
    std::vector<LengthChoice> choices;
    if (service->countsWords) {
        // One post, never split: the chunk holds the whole shortened text.
        choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Shorten"), Fit::shortenedToWords(trimmed, limit - 1),
                           std::numeric_limits<ns::Integer>::max() / 2});
    } else {
        choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Shorten"), Fit::shortenedToLength(trimmed, limit - 4), service->limit});
        // Beyond the cap even a full chain could not hold the text, and shortening is the only
        // choice left.
        if (count <= Fit::cap(*service, withPhoto)) choices.push_back({ns::LocalizedString(u"VLN_Share_TextLength_Multiple"), trimmed, service->limit});
    }
    // The list is never empty here, as both branches above add a shortened version.
    ask(message, choices);
}

// Last step: presents one composer for the first piece of the text and calls itself for the rest
// once that piece is sent. A text of three pieces passes through here three times: first with the
// photo and isFollowUp false, then twice without a photo and with true. The last pass has no rest,
// and its completion closes the menu.
void VLNShareViewController::composeMultipleMessagesFor_withText_image_andChunkSize_isFollowUp(const ns::String& serviceType,
                                                                                              const ns::String& composed,
                                                                                              const ui::ImagePtr& image,
                                                                                              ns::Integer chunkSize, bool isFollowUp) {
    const Fit::Piece piece = Fit::nextMessage(composed, chunkSize, image != nullptr, isFollowUp);
    std::weak_ptr<VLNShareViewController> weak = self();
    // The rest is copied into the callback because piece ends with this call, long before the user
    // is done with the composer.
    auto next = [weak, serviceType, rest = piece.rest, chunkSize] {
        auto menu = weak.lock();
        if (!menu) return;
        // The photo goes with the first post only, so the follow-ups are cut without room for one.
        if (rest) menu->composeMultipleMessagesFor_withText_image_andChunkSize_isFollowUp(serviceType, *rest, nullptr, chunkSize, true);
        else menu->closeMenuAnimated(true);
    };
    if (serviceType == Fit::cServiceTypeSendTextMessage) {
        auto composer = std::make_shared<NYXMessageComposeViewController>();
        composer->setBody(piece.message);
        composer->presentOnViewController_animated_withCompletion(self(), true,
                                                                  [next](NYXMessageComposeViewController&, svc::MessageComposeResult result) {
                                                                      // A cancelled or failed message breaks the chain:
                                                                      // the rest is not offered and the menu stays open.
                                                                      if (result == svc::MessageComposeResultSent) next();
                                                                  });
        return;
    }
    // Without a sheet for this service nothing is presented and the menu stays as it is.
    auto sheet = svc::SocialComposeSheet::composeViewControllerForServiceType(serviceType);
    if (!sheet) return;
    if (image) sheet->addImage(image);
    // A refused text is logged with the sizes that led to it, and the sheet is presented all the
    // same.
    if (!sheet->setInitialText(piece.message)) {
        ns::Log(u"");
        ns::Log(u"SLComposeViewController limit exceeded! THIS SHOULD NEVER HAPPEN! Keep the values ...");
        // The logged size is the room left for the text: the chunk, less the photo's cost when
        // there is one.
        ns::Log(u"service: %@, chunk: %ld, size: %ld, image: %@", serviceType, static_cast<long>(chunkSize),
                static_cast<long>(image ? chunkSize - Fit::cImageCostCharacters : chunkSize), ns::String(image ? u"YES" : u"NO"));
        ns::Log(u"");
    }
    // As with text messages, the chain goes on only after a confirmed post.
    sheet->setCompletionHandler([next](svc::SocialComposeResult result) {
        if (result == svc::SocialComposeResult::Done) next();
    });
    presentViewController_animated_completion(sheet, true, nullptr);
}
