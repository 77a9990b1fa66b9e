#pragma once

#include <string>
#include <string_view>

namespace Save {

// The file text of the save document: 32 upper-case hex digits of the tag, then B, the Base64 of
// the document's JSON text. The tag is the MD5 of B, the built-in integrity constant and the salt.
class SaveCodec {
public:
    static constexpr size_t kTagLength = 32;

    SaveCodec(std::string integrityConstant, std::string salt);

    std::string Encode(std::string_view documentText) const;
    // The document's text; empty when the text is shorter than a tag, the tag does not match or
    // B is not Base64.
    std::string Decode(std::string_view fileText) const;

private:
    std::string Tag(std::string_view base64) const;

    std::string integrityConstant_;
    std::string salt_;
};

// 32 printable ASCII characters: the only shape the integrity constant may have.
bool IsValidIntegrityConstant(std::string_view constant);

}  // namespace Save
