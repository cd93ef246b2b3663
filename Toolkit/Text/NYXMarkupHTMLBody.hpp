// The body of the HTML page of markup, written in one pass into the page.
//
// The markers are first resolved over the text into one role per character
// (which marker a character belongs to, or that it stays text); the page is
// then written left to right from the text and its roles. Headings,
// emphasis, highlights, lists, tabs and line breaks come out as the
// replacement rules, applied one after the other over the whole text, would
// leave them: the order of the rules decides which of two overlapping markers
// wins, and a marker whose pair never closes stays text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class NYXTabBlockStyle { ByClass, Inline };

// Appends the body of the page for `markup` (the markup text without its
// marker comment) to `page`, reserving once for all of it. Costs time and
// memory linear in the length of the markup: one role byte per character
// beside the page.
void NYXAppendMarkupHTMLBody(std::u16string_view markup, NYXTabBlockStyle tabs, std::u16string& page);
// The same with the text walked in blocks of `blockLength` characters instead
// of the default 4096, so that tests can put block edges between the
// characters of a marker.
void NYXAppendMarkupHTMLBodyInBlocks(std::u16string_view markup, NYXTabBlockStyle tabs, size_t blockLength,
                                     std::u16string& page);

// Appends `text` with the characters HTML gives a meaning to (and the control
// characters U+0001 to U+0005) as character references.
void NYXAppendEscapedForHTML(std::u16string_view text, std::u16string& out);
