// Random (version 4) identifiers, written upper-case 8-4-4-4-12.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace ns {

class String;

class UUID {
public:
    UUID();  // a new random identifier
    static std::optional<UUID> fromString(const String& text);
    String UUIDString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    friend bool operator==(const UUID&, const UUID&) = default;

private:
    explicit UUID(std::array<std::uint8_t, 16> bytes) : bytes_(bytes) {}
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace ns
