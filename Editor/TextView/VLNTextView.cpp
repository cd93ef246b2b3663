// Set-up, settings, base and headline fonts, the editor paragraph style,
// take breath and the no-break-space display.
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewDropState.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/GestureRecognizer.hpp"

#include <cmath>

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
const ns::String kMiddleDot = u"\u00B7";

ns::Id storedValue(const ns::String& key) { return ns::UserDefaults::standardUserDefaults()->objectForKey(key); }

}  // namespace

// Only the platform view is built here. The set-up needs shared ownership of the view and waits
// for initInstance.
VLNTextView::VLNTextView(const ui::Rect& frame) : ui::TextView(frame) {}

VLNTextView::~VLNTextView() {
    // The plain pointer is used because self() can no longer produce a shared one during
    // destruction.
    ns::NotificationCenter::defaultCenter().removeObserver(static_cast<const ns::Object*>(this));
    if (pSoundIDNothingFound) ui::SystemSounds::disposeSystemSoundID(*pSoundIDNothingFound);
}

// The way to create a usable view: initInstance calls self(), which works only once a shared_ptr
// owns the object. Run from the constructor, it would throw.
std::shared_ptr<VLNTextView> VLNTextView::textViewWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<VLNTextView>(frame);
    view->initInstance();
    return view;
}

// Shares ownership with the existing pointers, so a block that captures the result keeps the view
// alive until the block is gone.
std::shared_ptr<VLNTextView> VLNTextView::self() {
    return std::static_pointer_cast<VLNTextView>(ui::TextView::shared_from_this());
}

// Runs once per view. The drop state exists before it is attached to the storage, the pinch
// recogniser is cleared before its setting is applied, and the observers are registered after the
// settings and the editing state they work on are in place.
void VLNTextView::initInstance() {
    auto me = self();
    pNoRecallFlag = false;
    registerPredictionMenuActions();
    setEditable(true);
    setAllowsEditingTextAttributes(true);
    // Contiguous layout is the normal state of the editor. Take breath switches it off for a
    // while, and takeBreathCleanup uses this very switch to tell whether there is anything to
    // finish.
    layoutManager()->setAllowsNonContiguousLayout(false);
    layoutManager()->setDelegate(std::static_pointer_cast<ui::LayoutManagerDelegate>(me));
    // The view is its own text drag, drop and paste delegate.
    dropState_ = std::make_shared<VLNTextViewDropState>();
    VLNTextViewDropState::attach(dropState_, *textStorage());
    ui::TextView_DragDrop::setTextDragDelegate(*this, std::static_pointer_cast<ui::TextDragDelegate>(me));
    ui::TextView_DragDrop::setTextDropDelegate(*this, std::static_pointer_cast<ui::TextDropDelegate>(me));
    ui::TextView_DragDrop::setPasteDelegate(*this, std::static_pointer_cast<ui::TextPasteDelegate>(me));

    // The interval counts from creation, so a new view takes its first breath after 600 seconds at
    // the earliest.
    pLastMemoryCleanup = ns::Date::now();
    aPinchGesture = nullptr;

    applyEditorUserSettings();
    restyleTextWithUserSettings();
    applyAllowFontSizePinchingUserSettings();

    pCapitalizeListItem = false;
    pHighlightLayers.clear();
    pFadingHighlightLayers.clear();
    pVerticalXTarget = -1;
    pVerticalFlag = false;
    pBlockScrolling = false;
    pLastCaseToggle = u"";

    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver_selector_name_object(me, &VLNTextView::settingDidChange, u"settingDidChange:", kAppSettingChanged);
    center.addObserver_selector_name_object(me, &VLNTextView::toolbarDidChange, u"toolbarDidChange:",
                                            VLNAccessoryToolbarDidChangeNotification);
    center.addObserver_selector_name_object(me, &VLNTextView::onThemeDidChangeNotification,
                                            u"onThemeDidChangeNotification:", VLNThemeManagerDidChangeThemeNotification);
    center.addObserver_selector_name_object(me, &VLNTextView::dynamicTextSizeChanged, u"dynamicTextSizeChanged:",
                                            ui::UIContentSizeCategoryDidChangeNotification);

    // If the file is missing or the sound cannot be created, the optional stays empty, and the
    // destructor then has nothing to dispose of.
    if (auto path = ns::Bundle::mainBundle()->pathForResource_ofType(u"Bell", u"aif")) {
        ui::SystemSoundID sound = 0;
        if (ui::SystemSounds::createSystemSoundID(*ns::URL::fileURLWithPath(*path), &sound) == ui::kAudioServicesNoError)
            pSoundIDNothingFound = sound;
    }

    pDropFlyingAbove = pDropIsTextPaste = pDropViewSameAsDrag = pDropWithDialog = pDropIsReceiver = false;
    pDropKeyboardWasOpen = pDragKeyboardWasOpen = pDropIsContentEvaluated = pDropFixForIOS13 = false;
}

// A page that comes back before the delayed cleanup gets its full layout now. The delayed call
// then finds contiguous layout and does nothing, unless a new breath has begun.
void VLNTextView::viewWillAppear() { takeBreathCleanup(); }

bool VLNTextView::becomeFirstResponder() {
    // Asked before the platform call, which changes the answer. The toolbar and the dictionary
    // menu are set up only when the focus is really gained, not on repeated calls.
    const bool wasFirst = isFirstResponder();
    const bool became = ui::TextView::becomeFirstResponder();
    if (!wasFirst && became) {
        VLNEditorServices::accessory().textViewBecomesFirstResponder(*this);
        VLNEditorServices::dictionary().updateMenu(*this);
    }
    return became;
}

// ---- settings

void VLNTextView::applyEditorUserSettings() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    auto& traits = inputTraits();
    traits.autocapitalizationType = defaults->boolForKey(VLN_Settings_AutoCapital) ? ui::TextAutocapitalizationType::Sentences
                                                                                   : ui::TextAutocapitalizationType::None;
    // One setting governs two traits: without auto-correction, spell checking is off as well.
    const bool autoCorrect = defaults->boolForKey(VLN_Settings_AutoCorrect);
    traits.autocorrectionType = autoCorrect ? ui::TextAutocorrectionType::Yes : ui::TextAutocorrectionType::No;
    traits.spellCheckingType = autoCorrect ? ui::TextSpellCheckingType::Default : ui::TextSpellCheckingType::No;
}

void VLNTextView::applyAllowFontSizePinchingUserSettings() {
    if (ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_AllowFontSizePinching)) {
        // A repeated call replaces the recogniser; otherwise two would answer the same pinch.
        if (aPinchGesture) removeGestureRecognizer(aPinchGesture.get());
        // The view owns the recogniser and the recogniser owns this block. A strong reference
        // would close a circle and the view would never be freed.
        std::weak_ptr<VLNTextView> weak = self();
        aPinchGesture = std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
            if (auto view = weak.lock()) view->handlePinchGesture(recognizer);
        });
        addGestureRecognizer(aPinchGesture);
    } else if (aPinchGesture) {
        removeGestureRecognizer(aPinchGesture.get());
        aPinchGesture = nullptr;
    }
}

void VLNTextView::restyleTextWithUserSettings() {
    // The font and both spacings are read from the settings on each call, so one method serves
    // every setting that changes the look of the text.
    restyleTextWithFont_andParagraphSpacing_andLineSpacing(getUserSettingsBaseFont(), getUserSettingsParagraphSpacing(),
                                                           getUserSettingsLineSpacing());
    // Glyphs are made afresh so the no-break-space display follows its setting.
    layoutManager()->invalidateGlyphsForCharacterRange_changeInLength_actualCharacterRange({0, textStorage()->length()}, 0,
                                                                                         nullptr);
    setNeedsLayout();
}

// The notification carries the key of the changed setting as its object; anything but a string is
// ignored. The first rule that fits runs its action and ends the search, and a key without a rule
// changes nothing here.
void VLNTextView::settingDidChange(const ns::Notification& notification) {
    const auto key = notification.object().stringValue();
    if (!key) return;
    struct Rule {
        const ns::String* key;
        // True when the rule covers all keys that begin with its key, false when the key has to
        // match exactly.
        bool prefix;
        void (VLNTextView::*action)();
    };
    static const Rule rules[] = {
        {&VLN_Settings_FontSize, false, &VLNTextView::restyleTextWithUserSettings},
        {&VLN_Settings_FontFace, true, &VLNTextView::restyleTextWithUserSettings},
        {&VLN_Settings_ParagraphSpacing, false, &VLNTextView::restyleTextWithUserSettings},
        {&VLN_Settings_LineSpacing, false, &VLNTextView::restyleTextWithUserSettings},
        {&VLN_Settings_AutoCapital, false, &VLNTextView::applyEditorUserSettings},
        {&VLN_Settings_AutoCorrect, false, &VLNTextView::applyEditorUserSettings},
        {&VLN_Settings_PredictionMenu, false, &VLNTextView::applyEditorUserSettings},
        {&VLN_Settings_AllowFontSizePinching, false, &VLNTextView::applyAllowFontSizePinchingUserSettings},
        {&VLN_Settings_ShowNBSP, false, &VLNTextView::restyleTextWithUserSettings},
    };
    for (const auto& rule : rules) {
        if (rule.prefix ? !key->hasPrefix(*rule.key) : *key != *rule.key) continue;
        (this->*rule.action)();
        // Each view applies the change, but only the one with the focus writes it to the log.
        if (isFirstResponder()) ns::Log(u"Setting '%@' to '%@' ", *key, storedValue(*key).description());
        return;
    }
}

void VLNTextView::toolbarDidChange(const ns::Notification&) { VLNEditorServices::accessory().setupToolbarForTextView(*this); }

// ---- fonts and the paragraph style

ui::FontPtr VLNTextView::getUserSettingsBaseFont() { return VLNTextRules::getUserSettingsBaseFont(); }
double VLNTextView::getUserSettingsLineSpacing() { return VLNTextRules::getUserSettingsLineSpacing(); }
double VLNTextView::getUserSettingsParagraphSpacing() { return VLNTextRules::getUserSettingsParagraphSpacing(); }
void VLNTextView::addDefaultTabsToParagraphStyle(ui::MutableParagraphStyle& style) {
    VLNTextRules::addDefaultTabsToParagraphStyle(style);
}
ui::FontPtr VLNTextView::getHeadlineFont_withBaseFont(ns::Integer level, const ui::FontPtr& baseFont) {
    return VLNTextRules::getHeadlineFont_withBaseFont(level, baseFont);
}
ui::ParagraphStylePtr VLNTextView::defaultParagraphStyle() { return VLNTextRules::defaultParagraphStyle(); }
void VLNTextView::installDefaultParagraphStyle() { VLNTextRules::installDefaultParagraphStyle(); }

// ---- take breath

void VLNTextView::takeBreathIfNeeded() {
    auto& shell = VLNEditorServices::appShell();
    if (textStorage()->length() <= cTakeBreathLength) return;
    // The interval is negative for a past date: 601 seconds ago gives -601, which is below -600
    // and passes, while exactly 600 does not.
    if (!(pLastMemoryCleanup.timeIntervalSinceNow() < -cTakeBreathInterval)) return;
    if (shell.pTextViewIsTakingBreath()) return;
    ns::Log(u"takeBreath (%@)", ns::Id(static_cast<ns::Integer>(hash())).description());
    pLastMemoryCleanup = ns::Date::now();
    shell.setPTextViewIsTakingBreath(true);
    // The layout manager may now leave parts of the text without layout until they are needed.
    layoutManager()->setAllowsNonContiguousLayout(true);
    auto me = self();
    ns::RunLoop::main().performAfterDelay(me, u"takeBreathCleanup", ns::Id(), cTakeBreathCleanupDelay,
                                          [me] { me->takeBreathCleanup(); });
}

void VLNTextView::takeBreathCleanup() {
    // Reached from the delayed call and from viewWillAppear; whichever comes second finds the work
    // done and schedules no further step.
    if (!layoutManager()->allowsNonContiguousLayout()) return;
    ns::Log(u"takeBreathCleanup (%@)", ns::Id(static_cast<ns::Integer>(hash())).description());
    // Switched back first, so that the layout forced next for the whole text is already the
    // contiguous one.
    layoutManager()->setAllowsNonContiguousLayout(false);
    layoutManager()->ensureLayoutForCharacterRange({0, textStorage()->length()});
    layoutIfNeeded();
    // The strong reference matters here: if the view went away before the last step, the shared
    // flag would stay set and no view could take a breath again.
    auto me = self();
    ns::RunLoop::main().performAfterDelay(me, u"takeBreathDone", ns::Id(), cTakeBreathDoneDelay, [me] { me->takeBreathDone(); });
}

void VLNTextView::takeBreathDone() {
    VLNEditorServices::appShell().setPTextViewIsTakingBreath(false);
    ns::Log(u"takeBreathDone (%@)", ns::Id(static_cast<ns::Integer>(hash())).description());
}

// ---- no-break spaces

ns::UInteger VLNTextView::layoutManager_shouldGenerateGlyphs_properties_characterIndexes_font_forGlyphRange(
    ui::LayoutManager& layoutManager, std::span<const ui::Glyph> glyphs, std::span<const ns::Integer> properties,
    std::span<const ns::UInteger> characterIndexes, const std::shared_ptr<const ui::Font>& font, ns::Range glyphRange) {
    // Answering 0 tells the layout manager to keep the glyphs it has chosen.
    if (!ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_ShowNBSP)) return 0;
    // Only the characters of the glyphs: the whole text would take in what was just typed.
    const auto storage = textStorage();
    // Both ends are held inside the storage, so a range that reaches past the end gives fewer
    // units, or none, instead of reading outside the text.
    const ns::Integer start = std::clamp<ns::Integer>(glyphRange.location, 0, storage->length());
    std::u16string scratch;
    const std::u16string_view units =
        storage->charactersInRange({start, std::clamp<ns::Integer>(glyphRange.max(), start, storage->length()) - start}, scratch);
    // Indexes count from the start of the text and units from start: with start 100, index 103
    // reads units[3]. An index outside the piece counts as an ordinary character.
    auto isNoBreakSpace = [&](ns::Integer index) {
        return index >= start && index - start < static_cast<ns::Integer>(units.size()) &&
               units[static_cast<size_t>(index - start)] == kNoBreakSpace;
    };
    // A first pass only looks for a no-break space, so that ordinary text, the usual case, is
    // spared the copying below.
    bool any = false;
    for (auto index : characterIndexes)
        if (isNoBreakSpace(static_cast<ns::Integer>(index))) {
            any = true;
            break;
        }
    if (!any) return 0;
    // Glyph numbers belong to one font, so the dot is looked up in the font of this very run.
    // Without a font it is 0.
    const ui::Glyph dot = font ? getGlyphFor_andFont(kMiddleDot, ui::Font::fontWithName_size(font->fontName(), font->pointSize())) : 0;
    std::vector<ui::Glyph> shown(glyphs.begin(), glyphs.end());
    for (size_t i = 0; i < shown.size() && i < characterIndexes.size(); ++i) {
        const auto index = static_cast<ns::Integer>(characterIndexes[i]);
        // If the font has no middle dot, the original glyph stays and no missing-glyph sign
        // appears.
        if (dot != 0 && isNoBreakSpace(index)) shown[i] = dot;
    }
    // Only the glyphs are exchanged; properties and character indexes go back as they came. The
    // stored text keeps its no-break spaces, so this is purely a matter of display.
    layoutManager.setGlyphs_properties_characterIndexes_font_forGlyphRange(shown, properties, characterIndexes, font, glyphRange);
    // A count other than 0 tells the layout manager that the glyphs have been set here.
    return glyphRange.length;
}

ui::Glyph VLNTextView::getGlyphFor_andFont(const ns::String& character, const ui::FontPtr& font) {
    // Takes exactly one UTF-16 unit; a character made of a surrogate pair has length 2 and gives
    // 0.
    if (character.length() != 1 || !font) return 0;
    ui::Glyph glyph = ui::FontMetrics::current()->glyphForCharacter(character.characterAtIndex(0), *font);
    // Glyph 0 stands for a missing character. It is logged and still returned, and the caller
    // takes it as "no replacement".
    if (glyph == 0) ns::Log(u"getGlyphFor:'%@' failed!", character);
    return glyph;
}
