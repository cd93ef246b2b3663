// The keys of the PDF renderer's parameters, which are also the keys of the
// stored print options, and the print options' own page-range keys.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String cPDFPara_ShowPageNumberKey = u"PDFPara_ShowPageNumberKey";
inline const ns::String cPDFPara_ShowTotalNumberOfPagesKey = u"PDFPara_ShowTotalNumberOfPagesKey";
inline const ns::String cPDFPara_PageWidthKey = u"PDFPara_PageWidthKey";
inline const ns::String cPDFPara_AdaptToEditor = u"PDFPara_AdaptToEditor";
inline const ns::String cPDFPara_TextContentWidth = u"PDFPara_TextContentWidth";
inline const ns::String cPDFPara_PageMargin = u"PDFPara_PageMargin";
inline const ns::String cPDFPara_BaseFont = u"PDFPara_BaseFont";

inline const ns::String cPDFCurrent_PageCount = u"cPDFCurrent_PageCount";
inline const ns::String cPDFCurrent_PageRangeMode = u"cPDFCurrent_PageRangeMode";
inline const ns::String cPDFCurrent_PageRangeLocation = u"cPDFCurrent_PageRangeLocation";
inline const ns::String cPDFCurrent_PageRangeLength = u"cPDFCurrent_PageRangeLength";
