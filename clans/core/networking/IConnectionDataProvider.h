#pragma once

#include <string>

namespace Clans {

// What the clans request builder reads for every command.
class IConnectionDataProvider {
public:
    virtual ~IConnectionDataProvider() = default;

    // The clans server's base address, without a trailing "/".
    virtual std::string Server() const = 0;
    // Mixed into every signature; never sent.
    virtual std::string Secret() const = 0;
    // The local player's private key, mixed into player-signed commands; never sent.
    virtual std::string PlayerKey() const = 0;
    // The protocol version sent with every request.
    virtual std::string ApiVersion() const = 0;
};

}  // namespace Clans
