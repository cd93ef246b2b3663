// "velmora speak TEXT -o OUT.wav [--language L] [--rate slow|fast|R]
// [--from N] [--words]": reads TEXT aloud as the speech panel does, from the
// word at N to the end, sentence by sentence, into one WAV file (16-bit
// mono), on a virtual clock so it takes no longer than the synthesis. With
// --words each spoken word is printed as "location<TAB>length<TAB>word" in
// UTF-16 units of TEXT. The file appears only when it is complete. The
// language is activated in a volatile copy of the home's settings.
#include "apps/velmora/Lean/DictionaryLookupHome.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Accessory/Panels/VLNAccessorySpeechViewController.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Services/Speech/WaveFileWriter.hpp"
#include "Platform/UI/Window.hpp"

#include <iostream>

namespace velmora {

namespace {

constexpr std::size_t cMaximumTextBytes = 1024 * 1024;
// Virtual seconds: far more than a megabyte of text takes to speak.
constexpr double cLongestSpeech = 1e7;

struct SpeakOptions {
    std::string text, output, language = "en_GB", rate = "slow";
    long long from = 0;
    bool words = false;
};

// The panel, telling every spoken word and the utterances it started.
class ListeningSpeechPanel final : public VLNAccessorySpeechViewController {
public:
    bool printWords = false;
    int utterances = 0;
    void speechSynthesizer_didStartSpeechUtterance(svc::SpeechSynthesizer& synthesizer,
                                                   const svc::SpeechUtterancePtr& utterance) override {
        VLNAccessorySpeechViewController::speechSynthesizer_didStartSpeechUtterance(synthesizer, utterance);
        if (utterance->speechString().length() > 0) ++utterances;
    }
    void speechSynthesizer_willSpeakRangeOfSpeechString_utterance(svc::SpeechSynthesizer& synthesizer, ns::Range range,
                                                                  const svc::SpeechUtterancePtr& utterance) override {
        auto ours = std::dynamic_pointer_cast<VLNSpeechUtterance>(utterance);
        if (printWords && ours && range.length > 0)
            std::cout << ours->pRealRange.location + range.location << "\t" << range.length << "\t"
                      << utterance->speechString().substringWithRange(range).UTF8String() << "\n";
        VLNAccessorySpeechViewController::speechSynthesizer_willSpeakRangeOfSpeechString_utterance(synthesizer, range, utterance);
    }
};

std::optional<double> parseRate(const std::string& rate, const VLNAccessorySpeechViewController& panel) {
    if (rate == "slow") return panel.cSpeechSlowVoice;
    if (rate == "fast") return panel.cSpeechFastVoice;
    try {
        std::size_t used = 0;
        const double value = std::stod(rate, &used);
        if (used != rate.size() || !(value >= 0 && value <= 1)) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int speak(const SpeakOptions& o) {
    const std::string bytes = textArgument(o.text, cMaximumTextBytes);
    if (bytes.size() > cMaximumTextBytes) return fail("the text is over 1 MB");
    const ns::String text(bytes);
    if (text.length() == 0) return fail("the text is empty");
    if (o.from < 0 || o.from > text.length())
        return fail("offset " + std::to_string(o.from) + " is outside the text (0 to " + std::to_string(text.length()) + ")");

    VolatileHome home;
    if (!home.error().empty()) return fail(home.error());
    if (auto problem = activateDictionaryLanguage(o.language, std::string())) return fail(*problem);

    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
    window->addSubview(view);
    view->setTextWithPlain(text);
    view->setSelectedRange({static_cast<ns::Integer>(o.from), 0});

    // Opened without a text view the panel only sets itself up; it speaks below.
    auto panel = std::make_shared<ListeningSpeechPanel>();
    panel->view();
    panel->didOpen();
    const auto rate = parseRate(o.rate, *panel);
    if (!rate) return fail("rate " + o.rate + " is not slow, fast or a number from 0 to 1");
    ns::ErrorPtr error;
    auto wave = svc::WaveFileWriter::create(ns::String(o.output), &error);
    if (!wave) return fail("cannot write " + o.output + ": " + error->localizedDescription().UTF8String());

    panel->pSpeechRate = *rate;
    panel->pSpeech->setAudioSink(wave);
    panel->setPTextView(view);
    panel->pVisible = true;
    panel->printWords = o.words;
    panel->speakText();
    auto& loop = ns::RunLoop::main();
    loop.runUntilIdle();
    if (panel->utterances == 0 && !panel->pSpeech->isSpeaking()) return fail("there is no word to speak at " + std::to_string(o.from));
    loop.runUntil([&] { return !panel->pSpeech->isSpeaking(); }, cLongestSpeech);
    if (panel->pSpeech->isSpeaking()) return fail("the speech did not end");
    if (wave->sampleCount() == 0) return fail("the voice gave no audio");
    if (!wave->finish(&error)) return fail("cannot write " + o.output + ": " + error->localizedDescription().UTF8String());
    return 0;
}

void registerSpeakCommand(CLI::App& app, HostContext& context) {
    auto o = std::make_shared<SpeakOptions>();
    auto* cmd = app.add_subcommand("speak", "Read a text aloud as the speech panel does, into a WAV file");
    cmd->add_option("TEXT", o->text, "The text (- reads it from stdin), at most 1 MB")->required();
    cmd->add_option("-o,--output", o->output, "The WAV file to write")->required();
    cmd->add_option("--language", o->language, "Dictionary language id (de_DE, en_US, fr_FR …; default en_GB)");
    cmd->add_option("--rate", o->rate, "slow, fast or a rate from 0 to 1 (default slow)");
    cmd->add_option("--from", o->from, "Start at the word at this UTF-16 offset (default 0)");
    cmd->add_flag("--words", o->words, "Print each spoken word: location, length and the word, tab-separated");
    cmd->callback([&context, o] { context.action = [o] { return speak(*o); }; });
}

CommandGroup speakCommandGroup("speak", registerSpeakCommand);

}  // namespace

}  // namespace velmora
