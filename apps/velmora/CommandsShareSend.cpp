// "velmora share mail|message|open-in FILE" and "velmora share split": the
// share menu's mail, message and open-in entries and the fitting of posts
// and text messages. FILE (relative to Documents) opens as the current page,
// the menu entry runs as a tap would, the menu's questions are answered from
// the flags, and every composer is finished as --result says. A sent or
// saved mail and a sent message land in the home's outbox ("Outbox"), whose
// files are printed.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/PrintPreviewRun.hpp"
#include "apps/velmora/ShareMenuSession.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Formats/Share/VLNShareTextFitting.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Services/Controllers/ImagePickerController.hpp"
#include "Platform/Services/Controllers/ReceivingApplications.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Toolkit/Pickers/NYXDocumentInteractionController.hpp"
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;
namespace Fit = VLNShareTextFitting;

// One argument set serves mail, message, open-in and split; a command reads only the fields its
// options fill, and the rest keep these defaults. format, result and service end up in map lookups
// with at(), which throws on an unknown key, so the option checks in registerShareSendCommands
// must not accept a value those maps lack.
struct SendArguments {
    std::string file;
    std::string as = "text";
    std::string part = "all";
    std::string body = "plain";
    std::string format;
    std::string result = "sent";
    std::string app;
    bool dismiss = false;
    std::string service;
    std::string device = "iphone";
    std::string choose;
    std::string input;
    bool photo = false;
    bool useUTF8 = false;
    bool json = false;
};

// The controller on top of everything the root presents.
ui::ViewControllerPtr topPresented(AppSession& app) {
    // With nothing presented the answer is the root itself. Callers cast it to the composer they
    // expect, and get null when something else is on top.
    ui::ViewControllerPtr top = app.root;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

// Waits until the controller is off screen (its dismissal is animated).
void awaitGone(AppSession& app, const ui::ViewControllerPtr& shown) {
    // The test is about the top of the stack: it also ends when another controller appears above
    // `shown`. A null `shown` ends it at once, as the root is then already different. A wait that
    // runs out is not reported, so callers look at the screen again afterwards.
    ns::RunLoop::main().runUntil([&] { return topPresented(app) != shown; }, 3.0);
    app.settle();
}

// Lets an alert that is being presented arrive.
std::optional<ui::testing::AlertSnapshot> awaitAlert() {
    // The outcome of the wait is dropped and the alert is read afresh, so a time-out simply gives
    // nullopt. Asking when no alert is due can therefore use up the whole wait.
    ns::RunLoop::main().runUntil([] { return ui::testing::Driver().topAlert().has_value(); }, 1.0);
    return ui::testing::Driver().topAlert();
}

// Taps the top alert's button with that text; false without one.
bool tapButton(AppSession& app, const ns::String& title) {
    ui::testing::Driver driver;
    auto alert = awaitAlert();
    if (!alert) return false;
    // Titles are compared whole and the first match is tapped, so callers must pass the localized
    // label and not its key. The position in buttonTitles is the index the driver expects.
    for (std::size_t index = 0; index < alert->buttonTitles.size(); ++index) {
        if (alert->buttonTitles[index] != title) continue;
        driver.tapAlertButton(static_cast<ns::Integer>(index));
        const auto tapped = alert->alert;
        // One answer may lead straight to the next question. Comparing the alert's identity ends
        // the wait in that case too, where waiting for no alert at all would run into the limit.
        ns::RunLoop::main().runUntil(
            [tapped] {
                auto now = ui::testing::Driver().topAlert();
                return !now || now->alert != tapped;
            },
            2.0);
        app.settle();
        return true;
    }
    // The alert stays open when no title matches, which lets the caller quote it with question()
    // in its error.
    return false;
}

// This goes through awaitAlert, so it gives a coming alert time to appear and is no instant check.
bool alertShown() { return awaitAlert().has_value(); }

// The open question as "title: button, button", cancel first.
std::string question() {
    // An alert titled "Send as" with the buttons Cancel and HTML gives "Send as: [Cancel] [HTML]".
    // Without an alert the result is empty, so messages that append it just end there.
    auto alert = awaitAlert();
    if (!alert) return "";
    std::string line = alert->title.value_or(u"").UTF8String() + std::string(":");
    for (const auto& button : alert->buttonTitles) line += " [" + std::string(button.UTF8String()) + "]";
    return line;
}

// The menu presented on the root, with or without FILE's page.
int withSendMenu(const std::string& credentials, const std::string& path, const std::function<int(AppSession&, VLNShareViewController&)>& work) {
    return runApp(credentials, [&](AppSession& app) {
        std::string problem;
        auto menu = presentShareMenuForFile(app, path, &problem);
        if (!menu) return fail(problem);
        // The status is kept while the menu is taken down, so a command that stops early with
        // fail() still gets the same clean-up as one that succeeds.
        const int status = work(app, *menu);
        // What the menu presented (a composer, a chooser) goes with it; the
        // menu may be closing itself (after a sent mail), which the first
        // dismissal waits for.
        for (int attempt = 0; attempt < 3 && app.root->presentedViewController(); ++attempt) dismissShareMenu(app);
        return status;
    });
}

// The values are localization keys; the visible label is looked up when the button is tapped.
// "txt" is left out because its label depends on the page, so chooseFormat must handle it before
// looking here.
const std::map<std::string, const char16_t*>& sendFormats() {
    static const std::map<std::string, const char16_t*> keys = {
        {"epub", u"VLN_Share_Format_EPUB"}, {"html", u"VLN_Share_Format_HTML"}, {"pdf", u"VLN_Share_Format_PDF"},
        {"rtf", u"VLN_Share_Format_RTF"},   {"markup", u"VLN_Share_Format_Markdown"}};
    return keys;
}

// Answers the format chooser (txt is plain text of styled text, else text).
std::optional<std::string> chooseFormat(AppSession& app, VLNShareViewController& menu, const std::string& format) {
    // As in the other answering helpers, nullopt means the command may go on and a string is the
    // problem to report. A preview page is sent as it is and no format is asked for, so --format
    // has no effect there.
    if (menu.isPreviewPage()) return std::nullopt;
    if (format.empty()) return "the format chooser asks: " + question();
    // "txt" has to be sorted out before the lookup, since at() would throw for it. Styled text
    // offers it under the plain text label, other text under its own.
    ns::String key = format == "txt" ? ns::String(menu.pTextView->isStyledText() ? u"VLN_Share_Format_TXTPlain" : u"VLN_Share_Format_TXT")
                                     : ns::String(sendFormats().at(format));
    if (!tapButton(app, ns::LocalizedString(key))) return "the format " + format + " is not offered: " + question();
    // Choosing EPUB opens a metadata editor on the menu's navigation stack instead of finishing
    // the export. Its export button is tapped with the fields as they stand; a missing navigation
    // controller or a different top controller is reported as a problem.
    if (format == "epub") {
        auto navigation = menu.navigationController();
        auto editor = std::dynamic_pointer_cast<VLNExportMetaDataViewController>(navigation ? navigation->topViewController() : nullptr);
        if (!editor) return "the metadata editor did not open";
        editor->pExportButton->performTap();
        app.settle();
    }
    // A PDF is made by the print preview, whose action button hands it back
    // to the menu for this entry (the whole text, as the preview offers it).
    if (format == "pdf")
        if (auto problem = finishPrintPreview(app, menu, PreviewRange{}, std::string())) return problem;
    return std::nullopt;
}

// Answers the question of an unrepresentable text.
std::optional<std::string> answerEncoding(AppSession& app, const SendArguments& args) {
    // No alert means the text could be encoded and there is nothing to answer. This has to follow
    // chooseFormat, because an alert still open from the format chooser would be taken for the
    // encoding question.
    if (!alertShown()) return std::nullopt;
    // Without --utf8, or when that button is missing, the open question itself becomes the problem
    // text. The command then stops and shows the user what was asked.
    if (args.useUTF8 && tapButton(app, ns::LocalizedString(u"VLN_Share_UseUTF8"))) return std::nullopt;
    return question();
}

// The list keeps the composition's order and is an empty array, not null, when nothing is
// attached. "bytes" is the size of the data, which itself is not printed.
Json attachmentsOf(const svc::Composition& composition) {
    Json list = Json::array();
    for (const auto& attachment : composition.attachments)
        list.push_back({{"name", attachment.fileName.UTF8String()}, {"type", attachment.type.UTF8String()}, {"bytes", attachment.data.length()}});
    return list;
}

void report(const std::optional<ns::String>& written, const svc::Composition& composition, const SendArguments& args) {
    // In plain output a composition without an outbox file prints nothing, so a cancelled mail
    // ends silently with status 0. In JSON the same mail still gives a line, with "file" as null.
    if (!args.json) {
        if (written) std::cout << written->UTF8String() << "\n";
        return;
    }
    std::cout << Json{{"file", written ? Json(written->UTF8String()) : Json()},
                      {"subject", composition.subject ? Json(composition.subject->UTF8String()) : Json()},
                      {"bodyIsHTML", composition.bodyIsHTML},
                      {"attachments", attachmentsOf(composition)}}
                     .dump()
              << "\n";
}

// Answers the text-part chooser from --part.
std::optional<std::string> choosePart(AppSession& app, const SendArguments& args) {
    // The menu may go on without asking for a part; that counts as answered and --part is then not
    // looked at here.
    if (!alertShown()) return std::nullopt;
    static const std::map<std::string, const char16_t*> keys = {{"all", u"VLN_Share_TextPart_All"},
                                                                {"sentence", u"VLN_Share_TextPart_Sentence"},
                                                                {"paragraph", u"VLN_Share_TextPart_Paragraph"}};
    // A prefix test: both "selection" and "selection:5,10" stand for the selection button. The
    // numbers were already used by selectPart, which must run before the menu entry so that the
    // selection exists when the parts are offered.
    const std::string part = args.part.rfind("selection", 0) == 0 ? "selection" : args.part;
    const ns::String key = part == "selection" ? ns::String(u"VLN_Share_TextPart_Selection") : ns::String(keys.at(part));
    if (!tapButton(app, ns::LocalizedString(key))) return "the part " + part + " is not offered: " + question();
    return std::nullopt;
}

std::optional<std::string> selectPart(VLNShareViewController& menu, const SendArguments& args) {
    // Only the form with a colon sets a selection. A bare "selection" leaves the page's current
    // one alone and is dealt with in choosePart.
    if (args.part.rfind("selection:", 0) != 0) return std::nullopt;
    if (!menu.pTextView) return "the page shows no text";
    unsigned long location = 0, length = 0;
    // 10 is the length of "selection:". For "selection:5,10" both numbers are read, giving
    // location 5 and length 10; "selection:5" yields only one, and the expected form is returned
    // as the problem.
    if (std::sscanf(args.part.c_str() + 10, "%lu,%lu", &location, &length) != 2) return "--part selection:LOC,LEN";
    menu.pTextView->setSelectedRange({static_cast<ns::Integer>(location), static_cast<ns::Integer>(length)});
    return std::nullopt;
}

int mailCommand(const std::string& credentials, const SendArguments& args) {
    svc::MailOutbox::setUp();
    return withSendMenu(credentials, args.file, [&](AppSession& app, VLNShareViewController& menu) {
        if (auto problem = selectPart(menu, args)) return fail("mail: " + *problem);
        if (args.as == "text") {
            if (menu.isPreviewPage()) return fail("mail: the page shows no text");
            menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_Email_Label"));
            app.settle();
            // The answers must follow the order in which the menu asks: first the part of the
            // text, then the kind of body. Each tap brings up the next alert, so swapping the two
            // would look for labels on the wrong question.
            if (auto problem = choosePart(app, args)) return fail("mail: " + *problem);
            // Unlike the part question, this one must appear; if it does not, or lacks the button,
            // the mail fails. Any --body other than "html" means plain text.
            if (!tapButton(app, ns::LocalizedString(args.body == "html" ? u"VLN_Share_Email_HTML" : u"VLN_Share_Email_TXTPlain")))
                return fail("mail: no body question: " + question());
        } else {
            menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_Attachment_Label"));
            app.settle();
            if (auto problem = chooseFormat(app, menu, args.format)) return fail("mail: " + *problem);
            if (auto problem = answerEncoding(app, args)) return fail("mail: " + *problem);
        }
        // The cast tells whether the menu got as far as a composer. If it did not, an alert may be
        // open that says why, and its text is added to the error.
        auto composer = std::dynamic_pointer_cast<NYXMailComposeViewController>(topPresented(app));
        if (!composer) return fail("mail: nothing to send" + (alertShown() ? ": " + question() : std::string()));
        static const std::map<std::string, svc::MailComposeResult> results = {{"sent", svc::MFMailComposeResultSent},
                                                                              {"saved", svc::MFMailComposeResultSaved},
                                                                              {"cancelled", svc::MFMailComposeResultCancelled},
                                                                              {"failed", svc::MFMailComposeResultFailed}};
        const auto result = results.at(args.result);
        std::optional<ns::String> written;
        // The outbox file is written before the composer is finished. If writing fails, the
        // command ends without the composer ever having reported the mail as sent or saved. A
        // cancelled or failed result leaves `written` empty.
        if (result == svc::MFMailComposeResultSent || result == svc::MFMailComposeResultSaved) {
            ns::ErrorPtr error;
            written = svc::MailOutbox::writeMail(composer->composition(),
                                                 result == svc::MFMailComposeResultSent ? svc::MailOutbox::Sent : svc::MailOutbox::Saved, &error);
            // The error is read without a test, which relies on writeMail setting it whenever it
            // returns nothing.
            if (!written) return fail("mail: " + std::string(error->localizedDescription().UTF8String()));
        }
        // Taken before finishing, because the report is printed only after the composer has left
        // the screen.
        const svc::Composition composition = composer->composition();
        composer->finishWithResult_error(result);
        awaitGone(app, composer);
        // The composer reported that the mail could not be sent: nothing left.
        if (result == svc::MFMailComposeResultFailed) return fail("mail: not sent, the composer failed");
        report(written, composition, args);
        return 0;
    });
}

// Answers a length question from --choose; the options on stderr without one.
std::optional<std::string> chooseLength(AppSession& app, const std::string& choice, bool iPhoneMessage) {
    // No alert means there is no length to decide about, and --choose is ignored even if given.
    auto alert = awaitAlert();
    if (!alert) return std::nullopt;
    if (choice.empty()) {
        // Starts at 1 because the first button is cancel. The choices go to stderr, so stdout
        // carries nothing but results.
        for (std::size_t i = 1; i < alert->buttonTitles.size(); ++i) std::cerr << alert->buttonTitles[i].UTF8String() << "\n";
        return "a choice is needed (--choose)";
    }
    // The same --choose word can mean different buttons. Usually there are two answers; a text
    // message on an iPhone has separate ones for SMS, and there "shorten" and "multiple" stand for
    // the labels ending in _Other.
    std::map<std::string, const char16_t*> keys = {{"shorten", u"VLN_Share_TextLength_Shorten"}, {"multiple", u"VLN_Share_TextLength_Multiple"}};
    if (iPhoneMessage)
        keys = {{"shorten", u"VLN_Share_TextLength_Shorten_Other"},
                {"multiple", u"VLN_Share_TextLength_Multiple_Other"},
                {"sms-shorten", u"VLN_Share_TextLength_Shorten_SMS"},
                {"sms-multiple", u"VLN_Share_TextLength_Multiple_SMS"}};
    // This label contains a number and cannot be looked up by key, so it is found by elimination:
    // past cancel, the button matching none of the four known labels is tapped. On other questions
    // "no" is not among the keys and is refused below.
    if (choice == "no" && iPhoneMessage) {
        // The one button that is none of the others: the count is in its text.
        for (std::size_t i = 1; i < alert->buttonTitles.size(); ++i) {
            bool known = false;
            for (const auto& [name, key] : keys) known = known || alert->buttonTitles[i] == ns::LocalizedString(key);
            if (!known && tapButton(app, alert->buttonTitles[i])) return std::nullopt;
        }
    } else if (keys.count(choice) && tapButton(app, ns::LocalizedString(keys.at(choice)))) {
        // The count() test before at() matters: the message command does not check --choose while
        // parsing, so an unknown word can get this far. It then ends in the "not offered" message
        // instead of an exception.
        return std::nullopt;
    }
    return "--choose " + choice + " is not offered: " + question();
}

// How each composer of a chain is finished (a post cannot fail: its sheet
// only reports done or cancelled).
enum class ChainResult { Sent, Cancelled, Failed };

// Whatever is neither "sent" nor "failed" counts as cancelled.
ChainResult chainResult(const std::string& result) {
    if (result == "sent") return ChainResult::Sent;
    return result == "failed" ? ChainResult::Failed : ChainResult::Cancelled;
}

// There is no default case, so a compiler can warn when a new ChainResult is not handled.
// Cancelled leaves the switch and takes the final return.
svc::MessageComposeResult messageResult(ChainResult result) {
    switch (result) {
    case ChainResult::Sent:
        return svc::MessageComposeResultSent;
    case ChainResult::Failed:
        return svc::MessageComposeResultFailed;
    case ChainResult::Cancelled:
        break;
    }
    return svc::MessageComposeResultCancelled;
}

// Finishes each composer of a chain with `result`; what each was given. The
// chain goes on only while the messages are sent.
std::vector<svc::Composition> runChain(AppSession& app, ChainResult result, bool writeMessages, std::vector<ns::String>* written) {
    const bool done = result == ChainResult::Sent;
    std::vector<svc::Composition> sent;
    // A text split into three messages takes four rounds when sent: three each finish a composer,
    // and the fourth finds none on top and stops, with three entries returned. When cancelled or
    // failed, the first composer ends the chain, with one entry. The limit of 10000 keeps a chain
    // that never ends from looping forever.
    for (int guard = 0; guard < 10000; ++guard) {
        // The next composer may still be arriving after the last one left. Finishing waits until
        // its presentation is over.
        ns::RunLoop::main().runUntil([&] { return !topPresented(app)->isBeingPresented(); }, 3.0);
        auto top = topPresented(app);
        bool finished = false;
        if (auto sheet = std::dynamic_pointer_cast<svc::SocialComposeSheet>(top)) {
            svc::Composition post;
            post.body = sheet->initialText();
            // A social sheet knows only done and cancelled, so a failed chain is passed to it as
            // cancelled.
            finished = sheet->finishWithResult(done ? svc::SocialComposeResult::Done : svc::SocialComposeResult::Cancelled);
            if (finished) sent.push_back(post);
        } else if (auto composer = std::dynamic_pointer_cast<NYXMessageComposeViewController>(top)) {
            // The content is read before finishing, while the composer is still up, and is kept
            // only if the composer accepted the result.
            const svc::Composition message = composer->composition();
            finished = composer->finishWithResult(messageResult(result));
            if (finished) sent.push_back(message);
            // `written` is touched only when writeMessages is set and the chain is being sent.
            // That is why splitCommand may pass null for it.
            if (finished && done && writeMessages)
                if (auto path = svc::MailOutbox::writeMessage(message, nullptr)) written->push_back(*path);
        }
        // Reached when the top controller is no composer or did not accept the result. This is how
        // a completed chain normally ends.
        if (!finished) break;
        // Without this wait the next round could find the same composer still on top and try to
        // finish it twice.
        awaitGone(app, top);
        if (!done) break;
    }
    return sent;
}

int messageCommand(const std::string& credentials, const SendArguments& args) {
    svc::MailOutbox::setUp();
    return withSendMenu(credentials, args.file, [&](AppSession& app, VLNShareViewController& menu) {
        if (auto problem = selectPart(menu, args)) return fail("message: " + *problem);
        if (args.as == "text") {
            if (menu.isPreviewPage()) return fail("message: the page shows no text");
            menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_TextMessage_Label"));
            app.settle();
            if (auto problem = choosePart(app, args)) return fail("message: " + *problem);
            // The device decides which set of answers applies. Here it is the model the app runs
            // with; splitCommand goes by its --device flag instead.
            if (auto problem = chooseLength(app, args.choose, ui::Device::model().containsString(u"iPhone"))) return fail("message: " + *problem);
        } else {
            menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_MsgAttachment_Label"));
            app.settle();
            if (auto problem = chooseFormat(app, menu, args.format)) return fail("message: " + *problem);
            if (auto problem = answerEncoding(app, args)) return fail("message: " + *problem);
        }
        std::vector<ns::String> written;
        const ChainResult result = chainResult(args.result);
        auto sent = runChain(app, result, true, &written);
        // An empty list means no composer was finished at all. This is tested before the failed
        // result, so a run that never reached a composer is reported as having nothing to send and
        // not as a composer failure.
        if (sent.empty()) return fail("message: nothing to send" + (alertShown() ? ": " + question() : std::string()));
        if (result == ChainResult::Failed) return fail("message: not sent, the composer failed");
        // After a cancelled chain `written` is empty, so report gets no file: plain output stays
        // silent and JSON shows null.
        for (std::size_t i = 0; i < sent.size(); ++i) report(i < written.size() ? std::optional<ns::String>(written[i]) : std::nullopt, sent[i], args);
        return 0;
    });
}

int openInCommand(const std::string& credentials, const SendArguments& args) {
    return withSendMenu(credentials, args.file, [&](AppSession& app, VLNShareViewController& menu) {
        // The receiving app is registered before the entry runs, so that it is known when the
        // open-in menu is built. With --dismiss and no --app nothing is registered.
        if (!args.app.empty()) svc::ReceivingApplications::shared()->registerApplication(ns::String(args.app.c_str()));
        menu.performActionForTitle(ns::LocalizedString(u"VLN_Share_App_Label"));
        app.settle();
        if (auto problem = chooseFormat(app, menu, args.format)) return fail("open-in: " + *problem);
        if (auto problem = answerEncoding(app, args)) return fail("open-in: " + *problem);
        auto handOver = menu.pDocumentInteractionController;
        if (!handOver || !handOver->isMenuVisible()) return fail("open-in: " + (alertShown() ? question() : std::string("nothing to hand over")));
        const ns::String path = handOver->URL()->path();
        // Path and bytes are read while the menu is still open, so the reported size is that of
        // the file as offered, whatever the hand-over does with it. An unreadable file is shown
        // with 0 bytes.
        const auto bytes = ns::Data::dataWithContentsOfFile_error(path, nullptr);
        // The comma expression closes the menu and then yields false, so --dismiss wins even when
        // --app is given too.
        const bool chosen = args.dismiss ? (handOver->closeMenu(), false) : handOver->chooseApplication(ns::String(args.app.c_str()));
        // On a phone the menu closes once the platform's sheet has gone.
        ns::RunLoop::main().runUntil([&] { return app.root->presentedViewController() == nullptr; }, 3.0);
        app.settle();
        // A share menu that stays open is no failure. After the wait its state is only noted, and
        // it appears as "menuOpen" in the JSON output.
        const bool menuOpen = app.root->presentedViewController() != nullptr;
        if (args.json) {
            std::cout << Json{{"file", path.UTF8String()},
                              {"bytes", bytes ? bytes->length() : 0},
                              {"app", chosen ? Json(args.app) : Json()},
                              {"menuOpen", menuOpen}}
                             .dump()
                      << "\n";
        } else {
            // An app that was not chosen, by --dismiss or because the hand-over did not take it,
            // is reported here and still ends with status 0.
            std::cout << shownName(path.UTF8String()) << "\n" << (chosen ? "handed to " + args.app : std::string("not handed over")) << "\n";
        }
        return 0;
    });
}

ns::String escapedLines(const ns::String& text) {
    // Backslashes are doubled first. In the other order the backslash just added for a line break
    // would be doubled as well, and a real line break could not be told from a typed backslash and
    // n.
    return text.stringByReplacingOccurrencesOfString_withString(u"\\", u"\\\\").stringByReplacingOccurrencesOfString_withString(u"\n", u"\\n");
}

int splitCommand(const std::string& credentials, const SendArguments& args) {
    std::ifstream file;
    // The input is opened and read to its end before the app starts, so an unreadable file fails
    // early. Binary mode keeps its bytes as they are.
    if (!args.input.empty()) {
        file.open(args.input, std::ios::binary);
        if (!file) return fail("split: cannot read " + args.input);
    }
    std::istream& source = args.input.empty() ? std::cin : file;
    const std::string input{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    static const std::map<std::string, ns::String> services = {{"tweet", svc::SocialServiceTypeTwitter},
                                                                {"sina", svc::SocialServiceTypeSinaWeibo},
                                                                {"tencent", svc::SocialServiceTypeTencentWeibo},
                                                                {"sms", Fit::cServiceTypeSendTextMessage}};
    const ns::String service = services.at(args.service);
    // "other" stands for the tablet profile.
    ui::DeviceProfile profile = args.device == "iphone" ? ui::DeviceProfile::phone() : ui::DeviceProfile::tablet();
    return withSendMenu(credentials, "", [&](AppSession& app, VLNShareViewController& menu) {
        // The profile and the service's availability are set before the compose call, so both are
        // in force when the text is fitted.
        ui::Device::setProfile(profile);
        svc::SocialComposeSheet::setAvailabilityForServiceType(service, true);
        // The composing method is called directly instead of through a menu entry. That is why the
        // menu is opened with an empty path: the text comes from the input and not from a page.
        menu.composMessageWithImageFor_withText(service, ns::String(input.c_str()));
        app.settle();
        // Posts may first ask about a photo. For text messages an alert at this point is already
        // the length question, and it must be left for chooseLength.
        if (alertShown() && service != Fit::cServiceTypeSendTextMessage) {
            if (!args.photo) {
                // The result is ignored on purpose: if the open alert has no such button, the tap
                // does nothing and the alert is still there for chooseLength.
                tapButton(app, ns::LocalizedString(u"VLN_Dialog_No"));
            } else if (tapButton(app, ns::LocalizedString(u"VLN_Share_Photo_Album"))) {
                ns::RunLoop::main().runUntil([&] { return !topPresented(app)->isBeingPresented(); }, 3.0);
                auto picker = std::dynamic_pointer_cast<svc::ImagePickerController>(topPresented(app));
                // Nothing is drawn into the picture; it only gives the picker something to return,
                // so that the post carries a photo.
                auto picture = ui::GraphicsImageWithActions({4, 4}, true, 1.0, [](ui::GraphicsContext&) {});
                if (picker) picker->pickMediaWithInfo(ns::Dictionary{{svc::UIImagePickerControllerOriginalImage, ns::Id(picture)}});
                awaitGone(app, picker);
            }
        }
        // Only this pairing gets the four SMS answers in chooseLength; posts, and messages on the
        // other device, have two.
        const bool iPhoneMessage = service == Fit::cServiceTypeSendTextMessage && args.device == "iphone";
        if (auto problem = chooseLength(app, args.choose, iPhoneMessage)) return fail("split: " + *problem);
        // Finishing as sent brings up one message after another, while writeMessages stays false
        // so the outbox gets no files. The printed length is that of the text before escaping:
        // "ab", a line break and "c" print 4, a tab and the five characters ab\nc.
        for (const auto& message : runChain(app, ChainResult::Sent, false, nullptr))
            std::cout << message.body.length() << "\t" << escapedLines(message.body).UTF8String() << "\n";
        return 0;
    });
}

void registerShareSendCommands(CLI::App& app, HostContext& context) {
    CLI::App* share = shareCommand(app);
    // The callbacks hold copies of this shared pointer, so the arguments outlive the function.
    // `context` is captured by reference and must stay alive until the stored action has run.
    auto args = std::make_shared<SendArguments>();
    // Must match the keys of sendFormats() plus "txt": a name accepted here but missing there
    // would make the lookup throw.
    const std::vector<std::string> formats = {"epub", "html", "pdf", "rtf", "markup", "txt"};
    auto addCommon = [args, formats](CLI::App* command) {
        command->add_option("FILE", args->file, "The document, relative to Documents")->required();
        command->add_option("--format", args->format, "epub, html, pdf, rtf, markup or txt")->check(CLI::IsMember(formats));
        command->add_flag("--utf8", args->useUTF8, "When the text's encoding cannot hold it, send UTF-8");
        command->add_flag("--json", args->json, "JSON output");
    };
    // The allowed results are passed in because they differ: a mail can be saved as well, a
    // message cannot.
    auto addSend = [args, addCommon](CLI::App* command, const std::vector<std::string>& results) {
        addCommon(command);
        command->add_option("--as", args->as, "text or attachment")->check(CLI::IsMember({"text", "attachment"}));
        command->add_option("--part", args->part, "all, selection:LOC,LEN, sentence or paragraph");
        command->add_option("--result", args->result, "How the composer is finished")->check(CLI::IsMember(results));
    };

    auto* mail = share->add_subcommand("mail", "E-mail or E-mail Attachment of FILE; prints the outbox file");
    addSend(mail, {"sent", "saved", "cancelled", "failed"});
    mail->add_option("--body", args->body, "plain or html")->check(CLI::IsMember({"plain", "html"}));
    // Parsing only stores the action. The command runs later, when the host calls it.
    mail->callback([&context, args] { context.action = [&context, args] { return mailCommand(context.credentials, *args); }; });

    auto* message = share->add_subcommand("message", "Text Message or Message Attachment of FILE; prints the outbox files");
    addSend(message, {"sent", "cancelled", "failed"});
    message->add_option("--choose", args->choose, "Answer to a length question: shorten, multiple, sms-shorten, sms-multiple or no");
    message->callback([&context, args] { context.action = [&context, args] { return messageCommand(context.credentials, *args); }; });

    auto* openIn = share->add_subcommand("open-in", "Open in App: FILE handed to another app");
    addCommon(openIn);
    openIn->add_option("--app", args->app, "Identifier of the receiving app (with --dismiss: offered, not chosen)");
    openIn->add_flag("--dismiss", args->dismiss, "Close the open-in menu without a choice (the file stays in tmp)");
    openIn->callback([&context, args] {
        // This rule joins two options, so it is tested once both are parsed. Throwing a
        // ValidationError makes it a usage error, before any app is started.
        if (args->app.empty() && !args->dismiss) throw CLI::ValidationError("open-in", "--app ID or --dismiss is required");
        context.action = [&context, args] { return openInCommand(context.credentials, *args); };
    });

    auto* split = share->add_subcommand("split", "The posts or messages of the text on stdin, one per line with its length");
    split->add_option("--service", args->service, "tweet, sina, tencent or sms")->required()->check(CLI::IsMember({"tweet", "sina", "tencent", "sms"}));
    split->add_flag("--photo", args->photo, "Attach a photo to a post");
    split->add_option("--input", args->input, "Read the text from this file instead of stdin");
    split->add_option("--device", args->device, "iphone or other")->check(CLI::IsMember({"iphone", "other"}));
    split->add_option("--choose", args->choose, "Answer to a length question: shorten, multiple, sms-shorten, sms-multiple or no")
        ->check(CLI::IsMember({"shorten", "multiple", "sms-shorten", "sms-multiple", "no"}));
    split->callback([&context, args] { context.action = [&context, args] { return splitCommand(context.credentials, *args); }; });
}

// A namespace-scope object: its constructor receives the registration function during static
// initialization, so nothing in this code calls registerShareSendCommands directly.
CommandGroup shareSendCommandsGroup("share-send", registerShareSendCommands);

}  // namespace

}  // namespace velmora
