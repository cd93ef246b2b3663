#include "Platform/Foundation/Values/Data.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace ns {

const std::vector<std::uint8_t>& Data::emptyBytes() {
    static const std::vector<std::uint8_t> empty;
    return empty;
}

std::vector<std::uint8_t>& Data::mutableVector() {
    // A count of one cannot rise meanwhile: another holder would have to copy
    // this very data (or take it from its storage(), which only the object
    // store does, on its own thread, for bytes no one changes in place).
    if (!bytes_) bytes_ = std::make_shared<std::vector<std::uint8_t>>();
    else if (bytes_.use_count() > 1) bytes_ = std::make_shared<std::vector<std::uint8_t>>(*bytes_);
    return *bytes_;
}

std::optional<Data> Data::withStorage(const Storage& storage) {
    std::shared_ptr<std::vector<std::uint8_t>> bytes = storage.lock();
    if (!bytes) return std::nullopt;
    Data data;
    data.bytes_ = std::move(bytes);
    return data;
}

Data Data::subdataWithRange(Range range) const {
    if (range.location < 0 || range.length < 0 || range.location > length() || range.length > length() - range.location) {
        Exception::raise(NSRangeException, stringWithFormat("-[NSData subdataWithRange:]: range %@ exceeds data length %ld",
                                                            StringFromRange(range), length()));
    }
    return Data(bytes() + range.location, static_cast<size_t>(range.length));
}

String Data::description() const {
    const std::vector<std::uint8_t>& all = vector();
    static const char hex[] = "0123456789abcdef";
    auto appendHex = [&](std::string& out, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            out += hex[all[i] >> 4];
            out += hex[all[i] & 15];
        }
    };
    std::string bytes;
    if (all.size() <= 24) {
        appendHex(bytes, 0, all.size());
    } else {
        // Long data shows its first 16 and last 8 bytes, as the platform shortens it.
        appendHex(bytes, 0, 16);
        bytes += " ... ";
        appendHex(bytes, all.size() - 8, all.size());
        bytes += " ";
    }
    return stringWithFormat("{length = %lu, bytes = 0x%s}", static_cast<UInteger>(all.size()), bytes);
}

}  // namespace ns
