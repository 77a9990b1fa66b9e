/*
 * Turns the document text into the tagged file text and back. Encode and Decode compute the tag
 * through the same method, so a change to its parts or their order makes existing files
 * unreadable.
 */
#include "framework/save/SaveCodec.h"

#include <utility>

#include "foundation/core/Security.h"

namespace Save {

using Korvel::Utils::Security;

SaveCodec::SaveCodec(std::string integrityConstant, std::string salt)
    : integrityConstant_(std::move(integrityConstant)), salt_(std::move(salt)) {}

std::string SaveCodec::Tag(std::string_view base64) const {
    return Security::GetMD5HashOfParts({base64, integrityConstant_, salt_}, Security::MD5Format::upper);
}

std::string SaveCodec::Encode(std::string_view documentText) const {
    // One buffer: room for the tag, then B; the tag is written over the room once B is known.
    std::string fileText;
    // Base64 turns each started group of 3 bytes into 4 characters: 10 bytes give 12 / 3 * 4 = 16,
    // and with the tag 48.
    fileText.reserve(kTagLength + (documentText.size() + 2) / 3 * 4);
    fileText.resize(kTagLength);
    Security::AppendBase64(documentText, fileText);
    const std::string tag = Tag(std::string_view(fileText).substr(kTagLength));
    // The replacement has the length of the reserved room, so the Base64 behind it does not move.
    fileText.replace(0, kTagLength, tag);
    return fileText;
}

std::string SaveCodec::Decode(std::string_view fileText) const {
    if (fileText.size() < kTagLength) return {};
    std::string_view tag = fileText.substr(0, kTagLength);
    std::string_view base64 = fileText.substr(kTagLength);
    // Checked before decoding, so altered text never reaches the Base64 decoder.
    if (!Security::EqualHashes(Tag(base64), tag)) return {};
    auto decoded = Security::FromBase64(base64);
    return decoded ? std::move(*decoded) : std::string();
}

bool IsValidIntegrityConstant(std::string_view constant) {
    if (constant.size() != 32) return false;
    for (char c : constant) {
        // The range starts after the space, so a space is refused too. Bytes outside ASCII fail
        // one of the two tests whether char is signed or not.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace Save
