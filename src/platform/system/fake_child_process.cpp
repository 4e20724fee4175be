/*
 * Records starts instead of running programs. The launcher and the child it returns share one
 * record, so what a test sets there is what the child reports, and terminate writes its effects
 * back to it.
 */
#include "platform/system/fake_child_process.h"

namespace morvath::plat {

namespace {
class FakeChild final : public ChildProcess {
public:
    explicit FakeChild(std::shared_ptr<FakeChildLauncher::Record> record) : record_(std::move(record)) {}
    std::uint32_t id() const override { return record_->processId; }
    bool hasExited() override { return record_->exited; }
    // A code set in advance stays hidden until exited is true.
    std::optional<int> exitCode() const override { return record_->exited ? record_->exitCode : std::nullopt; }
    void terminate(std::uint32_t graceMs) override {
        ++record_->terminations;
        record_->lastGraceMs = graceMs;
        // The exit code is left alone: if none was set, the child reads like one ended by a
        // signal.
        record_->exited = true;
    }

private:
    std::shared_ptr<FakeChildLauncher::Record> record_;
};
}  // namespace

std::unique_ptr<ChildProcess> FakeChildLauncher::start(const std::filesystem::path& program,
                                                       std::span<const std::string> arguments,
                                                       const ChildOptions& options) {
    // A refused start uses up no id and leaves no record.
    if (refuseStarts) return nullptr;
    auto record = std::make_shared<Record>();
    record->program = program;
    record->arguments.assign(arguments.begin(), arguments.end());
    record->options = options;
    record->processId = nextProcessId++;
    started_.push_back(record);
    return std::make_unique<FakeChild>(record);
}

}  // namespace morvath::plat
