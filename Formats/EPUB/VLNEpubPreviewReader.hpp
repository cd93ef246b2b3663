// The formats layer's reader behind the preview page's books: opens an EPUB
// for viewing and hands over its chapters' files, and gives the empty page
// of the styled-text writer.
//
// Example (at start, beside the converter's factory):
//   VLNEpubPreviewReader::registerAsReader();
#pragma once

namespace VLNEpubPreviewReader {

void registerAsReader();

}  // namespace VLNEpubPreviewReader
