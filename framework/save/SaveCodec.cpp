#include "framework/save/SaveCodec.h"

#include <utility>

#include "foundation/core/Security.h"

namespace Save {

using Korvel::Utils::Security;

SaveCodec::SaveCodec(std::string integrityConstant, std::string salt)
    : integrityConstant_(std::move(integrityConstant)), salt_(std::move(salt)) {}

std::string SaveCodec::Tag(std::string_view base64) const {
    std::string input;
    input.reserve(base64.size() + integrityConstant_.size() + salt_.size());
    input.append(base64).append(integrityConstant_).append(salt_);
    return Security::GetMD5Hash(input, Security::MD5Format::upper);
}

std::string SaveCodec::Encode(std::string_view documentText) const {
    std::string base64 = Security::ToBase64(documentText);
    return Tag(base64) + base64;
}

std::string SaveCodec::Decode(std::string_view fileText) const {
    if (fileText.size() < kTagLength) return {};
    std::string_view tag = fileText.substr(0, kTagLength);
    std::string_view base64 = fileText.substr(kTagLength);
    if (!Security::EqualHashes(Tag(base64), tag)) return {};
    auto decoded = Security::FromBase64(base64);
    return decoded ? std::move(*decoded) : std::string();
}

bool IsValidIntegrityConstant(std::string_view constant) {
    if (constant.size() != 32) return false;
    for (char c : constant) {
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace Save
