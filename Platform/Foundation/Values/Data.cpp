#include "Platform/Foundation/Values/Data.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace ns {

Data Data::subdataWithRange(Range range) const {
    if (range.location < 0 || range.length < 0 || range.location > length() || range.length > length() - range.location) {
        Exception::raise(NSRangeException, stringWithFormat("-[NSData subdataWithRange:]: range %@ exceeds data length %ld",
                                                            StringFromRange(range), length()));
    }
    return Data(bytes_.data() + range.location, static_cast<size_t>(range.length));
}

String Data::description() const {
    static const char hex[] = "0123456789abcdef";
    auto appendHex = [&](std::string& out, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            out += hex[bytes_[i] >> 4];
            out += hex[bytes_[i] & 15];
        }
    };
    std::string bytes;
    if (bytes_.size() <= 24) {
        appendHex(bytes, 0, bytes_.size());
    } else {
        // Long data shows its first 16 and last 8 bytes, as the platform shortens it.
        appendHex(bytes, 0, 16);
        bytes += " ... ";
        appendHex(bytes, bytes_.size() - 8, bytes_.size());
        bytes += " ";
    }
    return stringWithFormat("{length = %lu, bytes = 0x%s}", static_cast<UInteger>(bytes_.size()), bytes);
}

}  // namespace ns
