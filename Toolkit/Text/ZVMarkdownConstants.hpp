// Texts shared by the markup writer and readers.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

// The comment that ends every markup text and identifies it as markup.
inline const ns::String cZVMarkdownTag = u"<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->";

// Characters that stand for escaped characters while markup is written;
// control characters that documents do not carry.
inline constexpr char16_t cPlaceholderStar = u'\u0001';
inline constexpr char16_t cPlaceholderOpenBrace = u'\u0002';
inline constexpr char16_t cPlaceholderCloseBrace = u'\u0003';
inline constexpr char16_t cPlaceholderBackslash = u'\u0004';
inline constexpr char16_t cPlaceholderHash = u'\u0005';
