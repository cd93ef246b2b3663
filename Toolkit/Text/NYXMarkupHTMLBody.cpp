// The HTML body of markup. The replacement rules work over the whole text, one
// after the other, and each sees what the rules before it left. None of them
// joins two characters that were apart (every marker becomes a tag that no
// later rule reads), so a rule finds a marker exactly where the original
// text has it with none of its characters taken by an earlier rule. That lets
// every rule run in the same left-to-right walk, each a few characters behind
// the one before it, marking the characters it takes; the page is written
// afterwards from the marks alone.
#include "Toolkit/Text/NYXMarkupHTMLBody.hpp"

#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using View = std::u16string_view;

// What a character of the markup becomes. A marker's role sits on its first
// character; its other characters are `kMarkerRest`.
enum Role : std::uint8_t {
    kPlain,
    kMarkerRest,
    kEscapeBackslash,
    kEscaped,
    kProtectedBlank,  // the blank of "{sub# " and its kind: no heading starts there
    kH1Open,
    kH2Open,
    kH3Open,
    kH1Close,
    kH2Close,
    kH3Close,
    kStrongOpen,
    kStrongClose,
    kEmOpen,
    kEmClose,
    kUnderlineOpen,
    kUnderlineClose,
    kStrikeOpen,
    kStrikeClose,
    kSubOpen,
    kSubClose,
    kSupOpen,
    kSupClose,
    kYellowOpen,
    kGreenOpen,
    kBlueOpen,
    kSpanClose,
    kRoleCount
};
constexpr std::uint8_t kRoleMask = 0x7F;
// An asterisk right behind a bold closer moves in front of it (so that
// bold-italic nests as strong around em); it is written with the closer.
constexpr std::uint8_t kMovedBeforeStrongClose = 0x80;

// The tags of the roles; the highlight colours come from the table.
const std::array<std::u16string, kRoleCount>& tags() {
    static const std::array<std::u16string, kRoleCount> table = [] {
        std::array<std::u16string, kRoleCount> t;
        t[kH1Open] = u"<h1>", t[kH2Open] = u"<h2>", t[kH3Open] = u"<h3>";
        t[kH1Close] = u"</h1>", t[kH2Close] = u"</h2>", t[kH3Close] = u"</h3>";
        t[kStrongOpen] = u"<strong>", t[kStrongClose] = u"</strong>", t[kEmOpen] = u"<em>", t[kEmClose] = u"</em>";
        t[kUnderlineOpen] = u"<u>", t[kUnderlineClose] = u"</u>", t[kStrikeOpen] = u"<strike>", t[kStrikeClose] = u"</strike>";
        t[kSubOpen] = u"<sub>", t[kSubClose] = u"</sub>", t[kSupOpen] = u"<sup>", t[kSupClose] = u"</sup>";
        const auto& colours = NYXHighlightColorTable();
        auto span = [&](int index) {
            return u"<span style=\"background-color:" + UIColor_NYXAdditions::hexColor(*colours[index]).utf16() + u"\">";
        };
        t[kYellowOpen] = span(1), t[kGreenOpen] = span(2), t[kBlueOpen] = span(3);
        t[kSpanClose] = u"</span>";
        return t;
    }();
    return table;
}

constexpr View kEscapable = u"*{}#\\";
constexpr bool isBlank(char16_t c) { return c == u'\t' || c == u' '; }
constexpr bool isBullet(char16_t c) { return c == u'\u2022' || c == u'\u25E6' || c == u'\u2043'; }

// The characters HTML gives a meaning to, and the control characters the
// rules use as placeholders (which must not arrive as text), as references.
constexpr View entityFor(char16_t c) {
    switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    case u'\u00A0': return u"&nbsp;";
    case u'\u2011': return u"&#8209;";
    case u'\u0001': return u"&#1;";
    case u'\u0002': return u"&#2;";
    case u'\u0003': return u"&#3;";
    case u'\u0004': return u"&#4;";
    case u'\u0005': return u"&#5;";
    default: return {};
    }
}

// Growth of the page over a character, at most: its reference, a line
// break (or an item's end), the list tags around a bullet's line, a tab block.
constexpr size_t growthOf(char16_t c) {
    switch (c) {
    case u'\n': return 9;
    case u'\t': return 96;
    case u'\u2022':
    case u'\u25E6':
    case u'\u2043': return 13;
    default: return entityFor(c).size();
    }
}

// The characters markers and escapes begin with (every rule acts only where
// one of them stands).
constexpr View kMarkerStarts = u"\\{#*_-\n";
// The starts a rule acts on, as bits of `ASCIIClasses::beginsMarker`.
constexpr std::uint8_t startBits(View characters) {
    std::uint8_t bits = 0;
    for (char16_t c : characters) bits = static_cast<std::uint8_t>(bits | (1u << kMarkerStarts.find(c)));
    return bits;
}

// Per ASCII character: whether a marker or an escape begins with it, its
// growth, and whether it is written as itself when no marker takes it.
struct ASCIIClasses {
    std::array<std::uint8_t, 128> beginsMarker{};  // a bit of its own for each character that begins one
    std::array<std::uint8_t, 128> growth{};
    std::array<bool, 128> writtenAsItself{};
};
constexpr ASCIIClasses kASCII = [] {
    ASCIIClasses classes;
    for (char16_t c = 0; c < 128; ++c) {
        classes.growth[c] = static_cast<std::uint8_t>(growthOf(c));
        classes.writtenAsItself[c] = growthOf(c) == 0;
    }
    std::uint8_t bit = 1;
    for (char16_t c : kMarkerStarts) {
        classes.beginsMarker[c] = bit;
        bit = static_cast<std::uint8_t>(bit << 1);
    }
    return classes;
}();
constexpr bool isWrittenAsItself(char16_t c) { return c < 0x80 ? kASCII.writtenAsItself[c] : entityFor(c).empty(); }

// True when the character at `at` is taken by the backslash in front of it:
// in a run of backslashes each takes the next, so an odd run takes it.
bool isEscapedAt(View text, size_t at) {
    size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == u'\\') ++backslashes;
    return backslashes % 2 == 1;
}

// The start of the last occurrence of the two-character `marker` whose first
// character is not escaped, or npos.
size_t lastUnescaped(View text, char16_t first, char16_t second) {
    for (size_t at = text.size(); at-- > 1;) {
        if (text[at] == second && text[at - 1] == first && !isEscapedAt(text, at - 1)) return at - 1;
    }
    return View::npos;
}

class MarkerResolver {
public:
    explicit MarkerResolver(View text) : text_(text) {
        ns::reserveLargeBuffer(roles_, text.size());
        roles_.resize(text.size(), kPlain);
        // A bold or subscript opener without a closer after it stays text and
        // is seen by the later rules (italic, superscript, highlights), so the
        // last closer must be known as the walk reaches the opener. No earlier
        // rule takes "**" or "#}", so the last ones in the text are the last.
        lastDoubleAsterisk_ = lastUnescaped(text, u'*', u'*');
        lastHashBrace_ = lastUnescaped(text, u'#', u'}');
    }

    // Every rule walks the text in order; each runs `kLag` characters behind
    // the rule before it, so that the characters it reads (at most a marker's
    // length ahead) are marked by every earlier rule already. The rules act
    // only where a marker (or an escape) begins, so they walk those places
    // alone, found block by block; places every rule has passed are dropped.
    void resolve(size_t blockLength) {
        constexpr size_t kLag = 8;  // longer than the longest marker read ahead, "{green# "
        const size_t n = text_.size();
        std::vector<size_t> starts;  // from the `dropped`-th place on
        std::vector<std::uint8_t> startKinds;  // the bit of each start's character
        size_t dropped = 0;
        size_t scanned = 0;
        std::array<size_t, 12> cursor{};
        // Runs rule `rule` over the places before `blockEnd` less its lag
        // whose character is one of `kinds` (the only ones it can act on).
        auto advance = [&](size_t rule, size_t blockEnd, std::uint8_t kinds, auto step) {
            const size_t lag = rule * kLag;
            const size_t end = blockEnd > lag ? std::min(n, blockEnd - lag) : 0;
            for (size_t& next = cursor[rule]; next - dropped < starts.size() && starts[next - dropped] < end; ++next) {
                if (startKinds[next - dropped] & kinds) step(starts[next - dropped]);
            }
        };
        for (size_t blockEnd = blockLength;; blockEnd += blockLength) {
            for (const size_t scanEnd = std::min(n, blockEnd); scanned < scanEnd; ++scanned) {
                const char16_t c = text_[scanned];
                if (c < 0x80) {
                    if (const std::uint8_t kind = kASCII.beginsMarker[c]; kind != 0) {
                        starts.push_back(scanned);
                        startKinds.push_back(kind);
                    }
                    growth_ += kASCII.growth[c];
                } else {
                    growth_ += growthOf(c);
                }
            }
            // Each rule with the first characters of its markers (and of
            // what ends them); at any other place it does nothing.
            advance(0, blockEnd, startBits(u"\\"), [this](size_t index) { escape(index); });
            advance(1, blockEnd, startBits(u"{"), [this](size_t index) { protectOpeners(index); });
            advance(2, blockEnd, startBits(u"#\n"), [this](size_t index) { heading(index, u"### ", kH3Open, kH3Close, heading3_); });
            advance(3, blockEnd, startBits(u"#\n"), [this](size_t index) { heading(index, u"## ", kH2Open, kH2Close, heading2_); });
            advance(4, blockEnd, startBits(u"#\n"), [this](size_t index) { heading(index, u"# ", kH1Open, kH1Close, heading1_); });
            advance(5, blockEnd, startBits(u"*"), [this](size_t index) { strong(index); });
            advance(6, blockEnd, startBits(u"*"), [this](size_t index) { pair(index, u"*", u"*", kEmOpen, kEmClose, emphasis_); });
            advance(7, blockEnd, startBits(u"{_"),
                    [this](size_t index) { pair(index, u"{_", u"_}", kUnderlineOpen, kUnderlineClose, underline_); });
            advance(8, blockEnd, startBits(u"{-"),
                    [this](size_t index) { pair(index, u"{-", u"-}", kStrikeOpen, kStrikeClose, strike_); });
            advance(9, blockEnd, startBits(u"{#"), [this](size_t index) { subscript(index); });
            advance(10, blockEnd, startBits(u"{#"),
                    [this](size_t index) { pair(index, u"{sup#", u"#}", kSupOpen, kSupClose, superscript_); });
            advance(11, blockEnd, startBits(u"{#"), [this](size_t index) { highlights(index); });
            // The last rule is the furthest behind.
            starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(cursor.back() - dropped));
            startKinds.erase(startKinds.begin(), startKinds.begin() + static_cast<std::ptrdiff_t>(cursor.back() - dropped));
            dropped = cursor.back();
            if (scanned == n && starts.empty()) break;
        }
        closeUnpairedOpeners();
    }

    const std::vector<std::uint8_t>& roles() const { return roles_; }
    // The headings still open at the end of the text, in the order their
    // closing tags follow it.
    std::array<bool, 3> headingsOpenAtEnd() const { return {heading3_.inside, heading2_.inside, heading1_.inside}; }
    // Characters the tags add beyond the markers they replace (an upper
    // bound together with the text's own growth counted by the escape rule).
    size_t growth() const { return growth_; }

private:
    struct Pair {
        bool inside = false;
        size_t opener = 0;
    };

    // The character at `at` as the rules still see it: 0 once a rule took it.
    char16_t at(size_t index) const {
        return index < text_.size() && (roles_[index] & kRoleMask) == kPlain ? text_[index] : 0;
    }
    bool matches(size_t index, View marker) const {
        for (size_t k = 0; k < marker.size(); ++k) {
            if (at(index + k) != marker[k]) return false;
        }
        return true;
    }
    void claim(size_t index, size_t length, Role role) {
        roles_[index] = static_cast<std::uint8_t>((roles_[index] & ~kRoleMask) | role);
        std::fill_n(roles_.begin() + static_cast<std::ptrdiff_t>(index + 1), length - 1, kMarkerRest);
        growth_ += tags()[role].size();
    }
    void release(size_t index, size_t length) {
        roles_[index] &= ~kRoleMask;
        std::fill_n(roles_.begin() + static_cast<std::ptrdiff_t>(index + 1), length - 1, kPlain);
    }

    // A backslash takes the character after it when that is escapable, so an
    // escaped backslash never escapes the character that follows it.
    void escape(size_t index) {
        if (text_[index] == u'\\' && roles_[index] == kPlain && index + 1 < text_.size() &&
            kEscapable.find(text_[index + 1]) != View::npos) {
            roles_[index] = kEscapeBackslash;
            roles_[index + 1] = kEscaped;
        }
    }

    // "{sub# " and its kind keep their blank from the heading rules.
    void protectOpeners(size_t index) {
        if (at(index) != u'{') return;
        for (View opener : {View(u"{sub# "), View(u"{sup# "), View(u"{green# "), View(u"{blue# "), View(u"{# ")}) {
            if (matches(index, opener)) {
                roles_[index + opener.size() - 1] = kProtectedBlank;
                return;
            }
        }
    }

    // A heading runs from its marker to the next line feed no earlier heading
    // took, or to the end of the text.
    void heading(size_t index, View opener, Role open, Role close, Pair& state) {
        if (state.inside) {
            if (at(index) == u'\n') {
                claim(index, 1, close);
                state.inside = false;
            }
        } else if (matches(index, opener)) {
            claim(index, opener.size(), open);
            state.inside = true;
        }
    }

    // An opener of a pair opens only when its closer follows somewhere after
    // it; otherwise it and every later opener of its kind stay text.
    void pair(size_t index, View opener, View closer, Role open, Role close, Pair& state) {
        if (!state.inside) {
            if (matches(index, opener)) {
                claim(index, opener.size(), open);
                state = {true, index};
            }
        } else if (matches(index, closer)) {
            claim(index, closer.size(), close);
            state.inside = false;
        }
    }

    void strong(size_t index) {
        if (!strong_.inside) {
            if (matches(index, u"**") && opensStrongAt(index)) {
                claim(index, 2, kStrongOpen);
                strong_.inside = true;
            }
            return;
        }
        if (!matches(index, u"**")) return;
        claim(index, 2, kStrongClose);
        strong_.inside = false;
        const size_t behind = index + 2;
        if (at(behind) == u'*' && !(at(behind + 1) == u'*' && opensStrongAt(behind))) {
            roles_[behind] |= kMovedBeforeStrongClose;
        }
    }
    bool opensStrongAt(size_t index) const { return lastDoubleAsterisk_ != View::npos && lastDoubleAsterisk_ >= index + 2; }


    void subscript(size_t index) {
        if (!subscript_.inside && !(lastHashBrace_ != View::npos && lastHashBrace_ >= index + 5)) return;
        pair(index, u"{sub#", u"#}", kSubOpen, kSubClose, subscript_);
    }

    // Highlight openers and closers are replaced wherever they stand, paired
    // or not; the openers go first, so "{#}" opens.
    void highlights(size_t index) {
        const char16_t c = at(index);
        if (c == u'{') {
            if (matches(index, u"{green#")) claim(index, 7, kGreenOpen);
            else if (matches(index, u"{blue#")) claim(index, 6, kBlueOpen);
            else if (matches(index, u"{#")) claim(index, 2, kYellowOpen);
        } else if (c == u'#' && at(index + 1) == u'}') {
            claim(index, 2, kSpanClose);
        }
    }

    // The italic, underline, strike-through and superscript openers still
    // open at the end had no closer: they stay text. None of them can make a
    // marker of an earlier rule, and only the superscript one a later one:
    // its "#" closes a highlight when a "}" follows.
    void closeUnpairedOpeners() {
        if (emphasis_.inside) release(emphasis_.opener, 1);
        if (underline_.inside) release(underline_.opener, 2);
        if (strike_.inside) release(strike_.opener, 2);
        if (superscript_.inside) {
            const size_t opener = superscript_.opener;
            release(opener, 5);
            if (at(opener + 4) == u'#' && at(opener + 5) == u'}') claim(opener + 4, 2, kSpanClose);
        }
    }

    View text_;
    std::vector<std::uint8_t> roles_;
    size_t lastDoubleAsterisk_ = View::npos;
    size_t lastHashBrace_ = View::npos;
    size_t growth_ = 0;
    Pair heading3_, heading2_, heading1_, strong_, emphasis_, underline_, strike_, subscript_, superscript_;
};

// Writes the page from the text and its roles. Lists, tab blocks and line
// breaks are decided here: a line is a list item when it begins with blanks,
// a bullet and blanks (characters no marker takes, so the text shows them);
// the line feed that ends an item closes it.
class BodyWriter {
public:
    BodyWriter(View text, const std::vector<std::uint8_t>& roles, NYXTabBlockStyle tabs, std::u16string& out)
        : text_(text), roles_(roles), out_(out),
          tabOpen_(tabs == NYXTabBlockStyle::Inline
                       ? View(u"<pre style=\"display:inline-block;margin:0;padding:0;text-decoration:inherit;\">")
                       : View(u"<pre class=\"t\">")) {}

    void write(std::array<bool, 3> headingsOpenAtEnd) {
        const auto& tagOf = tags();
        const size_t n = text_.size();
        size_t index = startLine(0);
        while (index < n) {
            const std::uint8_t mark = roles_[index];
            const auto role = static_cast<Role>(mark & kRoleMask);
            const char16_t c = text_[index];
            if (mark == kPlain && isWrittenAsItself(c)) {  // most of the text: copied in runs
                endTabs();
                size_t end = index + 1;
                while (end < n && roles_[end] == kPlain && isWrittenAsItself(text_[end])) ++end;
                out_.append(text_.substr(index, end - index));
                index = end;
                continue;
            }
            if (role == kPlain && c == u'\t') {
                if (!inTabs_) out_ += tabOpen_;
                inTabs_ = true;
                out_ += u"&#09;";
                ++index;
                continue;
            }
            endTabs();
            if (mark & kMovedBeforeStrongClose) {
                ++index;
                continue;
            }
            switch (role) {
            case kPlain:
                if (c == u'\n') {
                    if (inItem_) out_ += u"</li>";
                    else out_ += u"<br/>";
                    previousLineWasItem_ = inItem_;
                    inItem_ = false;
                    index = startLine(index + 1);
                    continue;
                }
                if (const View entity = entityFor(c); !entity.empty()) out_ += entity;
                else out_ += c;  // the common case: no reference
                break;
            case kMarkerRest:
            case kEscapeBackslash: break;
            case kEscaped: out_ += c; break;
            case kProtectedBlank: out_ += u' '; break;
            case kStrongClose:
                if (const std::uint8_t moved = index + 2 < n ? roles_[index + 2] : 0; moved & kMovedBeforeStrongClose) {
                    const auto movedRole = moved & kRoleMask;
                    out_ += movedRole == kPlain ? std::u16string(1, u'*') : tagOf[movedRole];
                }
                out_ += tagOf[role];
                break;
            default: out_ += tagOf[role]; break;
            }
            ++index;
        }
        endTabs();
        if (headingsOpenAtEnd[0]) out_ += tagOf[kH3Close];
        if (headingsOpenAtEnd[1]) out_ += tagOf[kH2Close];
        if (headingsOpenAtEnd[2]) out_ += tagOf[kH1Close];
        if (inItem_) out_ += u"</li></ul>";
    }

private:
    // Opens the line at `index`: as a list item, it writes the list tags and
    // skips the item's prefix; a line that is no item ends a list before it.
    size_t startLine(size_t index) {
        size_t k = index;
        while (k < text_.size() && isBlank(text_[k])) ++k;
        if (k < text_.size() && isBullet(text_[k])) {
            ++k;
            while (k < text_.size() && isBlank(text_[k])) ++k;
            out_ += previousLineWasItem_ ? u"<li>" : u"<ul><li>";
            inItem_ = true;
            return k;
        }
        if (previousLineWasItem_) out_ += u"</ul>";
        previousLineWasItem_ = false;
        return index;
    }
    void endTabs() {
        if (!inTabs_) return;
        out_ += u"</pre>";
        inTabs_ = false;
    }

    View text_;
    const std::vector<std::uint8_t>& roles_;
    std::u16string& out_;
    View tabOpen_;
    bool inTabs_ = false;
    bool inItem_ = false;
    bool previousLineWasItem_ = false;
};

}  // namespace

void NYXAppendMarkupHTMLBody(std::u16string_view markup, NYXTabBlockStyle tabs, std::u16string& page) {
    NYXAppendMarkupHTMLBodyInBlocks(markup, tabs, 4096, page);
}

void NYXAppendMarkupHTMLBodyInBlocks(std::u16string_view markup, NYXTabBlockStyle tabs, size_t blockLength,
                                     std::u16string& page) {
    MarkerResolver resolver(markup);
    resolver.resolve(std::max<size_t>(blockLength, 1));
    // Room for the whole page (the growth is an upper bound), backed by huge
    // pages as it is written: mapped 2 MiB at a time rather than 4 KiB,
    // without mapping the part the page never reaches.
    page.reserve(page.size() + markup.size() + resolver.growth() + 64);
    ns::adviseHugePages(page.data() + page.size(), (page.capacity() - page.size()) * sizeof(char16_t));
    BodyWriter(markup, resolver.roles(), tabs, page).write(resolver.headingsOpenAtEnd());
}

void NYXAppendEscapedForHTML(std::u16string_view text, std::u16string& out) {
    for (char16_t c : text) {
        if (const View entity = entityFor(c); !entity.empty()) out += entity;
        else out += c;
    }
}
