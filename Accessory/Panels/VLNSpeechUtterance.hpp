// An utterance of the speech panel: it knows which range of the editor's
// text it speaks.
#pragma once

#include "Platform/Services/Speech/SpeechUtterance.hpp"

#include "Platform/Foundation/Values/Range.hpp"

class VLNSpeechUtterance : public svc::SpeechUtterance {
public:
    using svc::SpeechUtterance::SpeechUtterance;
    static std::shared_ptr<VLNSpeechUtterance> speechUtteranceWithString(const ns::String& string) {
        return std::make_shared<VLNSpeechUtterance>(string);
    }
    ns::String className() const override { return u"VLNSpeechUtterance"; }

    ns::Range pRealRange{0, 0};
};

using VLNSpeechUtterancePtr = std::shared_ptr<VLNSpeechUtterance>;
