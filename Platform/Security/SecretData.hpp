// Secret bytes (passwords, tokens): wiped when they go away, printed as
// "<secret>", and never turned into text implicitly; reveal() is the one
// explicit way to the bytes.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sec {

class SecretData {
public:
    SecretData() = default;
    explicit SecretData(std::string_view bytes);
    SecretData(const SecretData& other);
    SecretData(SecretData&& other) noexcept;
    SecretData& operator=(const SecretData& other);
    SecretData& operator=(SecretData&& other) noexcept;
    ~SecretData();

    std::string_view reveal() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    std::size_t size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.empty(); }
    friend bool operator==(const SecretData& a, const SecretData& b);

private:
    void wipe();
    std::vector<unsigned char> bytes_;
};

std::ostream& operator<<(std::ostream& out, const SecretData& secret);

}  // namespace sec
