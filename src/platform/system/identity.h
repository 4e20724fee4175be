#pragma once
// Who runs the program: the profile (home) folder and the user name. The session log's privacy
// filter hides both. The host reads them from the system; tests inject fixed values.

#include <optional>
#include <string>

namespace morvath::plat {

class Identity {
public:
    virtual ~Identity() = default;
    // The profile folder as the environment gives it (UTF-8); nothing when unset or empty.
    virtual std::optional<std::string> profileFolder() const = 0;
    // The logged-on user's name (UTF-8); nothing when the system cannot tell.
    virtual std::optional<std::string> userName() const = 0;
};

// $HOME and the password entry of the effective user.
class HostIdentity final : public Identity {
public:
    std::optional<std::string> profileFolder() const override;
    std::optional<std::string> userName() const override;
};

class FixedIdentity final : public Identity {
public:
    FixedIdentity(std::optional<std::string> profileFolder, std::optional<std::string> userName)
        : profileFolder_(std::move(profileFolder)), userName_(std::move(userName)) {}
    std::optional<std::string> profileFolder() const override { return profileFolder_; }
    std::optional<std::string> userName() const override { return userName_; }

private:
    std::optional<std::string> profileFolder_;
    std::optional<std::string> userName_;
};

}  // namespace morvath::plat
