/*
 * Upgrades the device's firmware through its bootloader, one frame at a time. The menu handler
 * loads and unpacks a hex file, switches the port to the bootloader's rate, sends frame 0 and
 * begins the Upgrade operation. The link passes each answer to CheckAcknowledgement, which moves
 * step_ on and sends the next frame until the last one is acknowledged. ResendStep and FrameFailed
 * are the link's retry and failure hooks, and every end reaches finish through the operation's end
 * callback. image_, step_, outcome_ and failedAnswer_ are the state these methods share.
 */
#include "firmware/firmware_upgrade.h"

#include "link/crc16.h"

#include <string>

namespace tarem::firmware {

namespace {

// An acknowledgement must begin with these two bytes, and its length must be
// Link::AcknowledgementLength.
constexpr std::uint8_t Ack0 = 0x07;
constexpr std::uint8_t Ack1 = 0xA5;

} // namespace

FirmwareUpgrade::FirmwareUpgrade(ui::WindowFrame& frame, link::Link& link,
                                 link::ConnectionSettings& connection, ui::Dialogs& dialogs,
                                 ui::FileSystem& files)
    : frame_(frame), link_(link), connection_(connection), dialogs_(dialogs), files_(files) {
    frame_.CustomItem13.onClick = [this](ui::Object& s) { CustomItem13Click(s); };
    // The link passes every answer here; true means the answer was taken.
    link_.setAcknowledgementCheck(
        [this](std::span<const std::uint8_t> answer) { return CheckAcknowledgement(answer); });
    link_.registerStep(link::mode::Upgrade, [this] { ResendStep(); });
    // The upgrade counts its unanswered frames itself, and keeps the port open at the
    // bootloader's rate from frame to frame.
    using Policy = link::Link::FailurePolicy;
    Policy policy = Policy::Counted(link::linkerror::Upgrade, [this] { FrameFailed(); });
    policy.keepsPortOpen = true;
    link_.registerOperation(
        link::mode::Upgrade, link::mode::Upgrade, std::move(policy), [this](link::EndCause cause) {
            // outcome_ is set by CheckAcknowledgement or FrameFailed before they end the
            // operation; a port failure overrides it.
            finish(cause == link::EndCause::PortFailure ? Outcome::PortFailed : outcome_);
        });
}

void FirmwareUpgrade::CustomItem13Click(ui::Object&) {
    // Ignored while any operation runs.
    if (link_.state.OperationMode != link::mode::Idle) {
        return;
    }
    // Cleared first, so a file that fails to load leaves no image for the hooks to send from.
    image_.reset();
    const auto path = dialogs_.openFile(
        ui::FileDialogRequest{"    OPEN", " -> ВЫБЕРИТЕ ФАЙЛ С ПРОШИВКОЙ...", "hex файлы|*.hex", 1,
                              files_.executableDir(), false});
    if (!path) {
        return;
    }
    ui::Memo& log = frame_.TeMemo1;
    // A file larger than any image is refused by its size, without reading it.
    const ui::FileContents file = files_.readFile(*path, MaxImageSize);
    // A read error other than an oversized file ends here. An oversized file has no bytes, so
    // image_ stays empty and the size message below is shown.
    if (!file.bytes && !file.tooLarge) {
        log.clear();
        log.setColor(ui::Blue);
        log.add(std::string(text::IoErrorPrefix) + file.error + ".");
        frame_.TeMemo2.setVisible(false);
        return;
    }
    if (file.bytes) {
        // An empty result means the contents are not a valid image.
        image_ = UnpackImage(*file.bytes);
    }
    if (!image_) {
        log.clear();
        log.setColor(ui::Blue);
        log.add(std::string(text::Download));
        log.add(std::string(text::BadSize));
        return;
    }

    link_.Note(std::string(text::RecordPrefix) + "START : " + *path + ", " +
               std::to_string(file.bytes->size()) + " bytes, " +
               std::to_string(image_->lastStep() + 1) + " frames");
    // The rate is switched before the first frame, which is sent at it.
    link_.port().setBaudRate(BootloaderBaud);
    step_ = 0;
    failedAnswer_.clear();
    frame_.TeProgressBar1.setRange(0, image_->lastStep());
    frame_.TeProgressBar1.setPosition(1);
    frame_.TeProgressBar1.setVisible(true);
    // If the first frame cannot be sent, no operation has begun yet, so finish is called directly.
    if (!sendStep()) {
        finish(Outcome::PortFailed);
        return;
    }
    // The operation begins only after frame 0 is out, and the request is marked as Bootloader so
    // that CheckAcknowledgement accepts its answer.
    link_.ResetErrorCount();
    link_.BeginOperation(link::mode::Upgrade);
    link_.MarkRequest(true, link::kind::Bootloader);
    frame_.TePageControl1.setEnabled(false);
    frame_.CustomItem2.setEnabled(false);
    frame_.CustomItem4.setEnabled(false);
    frame_.TeMemo1.setVisible(false);
    frame_.TeMemo2.setColor(ui::Blue);
    frame_.TeMemo2.clear();
    frame_.TeMemo2.add(std::string(text::Download));
    frame_.TeMemo2.setVisible(true);
}

bool FirmwareUpgrade::sendStep() {
    const BootloaderFrame f = FrameOfStep(*image_, step_);
    // The finish frame is answered last: a stale acknowledgement taken for it would be
    // followed by its own, which only reading its whole answer can see.
    const auto end = step_ == image_->lastStep() ? link::Link::AnswerEnd::BySilence
                                                 : link::Link::AnswerEnd::AtAcknowledgement;
    // Each step's frame and timeout come from FrameOfStep.
    return link_.SendBootloaderFrame(f.bytes, f.timeoutMs, end);
}

bool FirmwareUpgrade::CheckAcknowledgement(std::span<const std::uint8_t> answer) {
    const auto& s = link_.state;
    // An answer to another kind of request, of the wrong length or with the wrong leading bytes is
    // refused, as is any answer when there is no image. A refused answer to a bootloader frame is
    // kept for FrameFailed's record.
    if (s.RequestKind != link::kind::Bootloader ||
        answer.size() != link::Link::AcknowledgementLength || answer[0] != Ack0 ||
        answer[1] != Ack1 || !image_) {
        if (s.RequestKind == link::kind::Bootloader) {
            // Kept for the record of the failure that follows.
            failedAnswer_.assign(answer.begin(), answer.end());
        }
        return false;
    }
    ++step_;
    // The count restarts with each acknowledged frame, so ErrorLimit applies to the failures of
    // one frame.
    link_.ResetErrorCount();
    // With lastStep() equal to 9, the acknowledgement of step 9 makes step_ 10, which ends with
    // Success. EndOperation then reaches finish through the end callback.
    if (step_ > image_->lastStep()) {
        outcome_ = Outcome::Success;
        link_.ClearRequest();
        link_.EndOperation();
        return true;
    }
    frame_.TeProgressBar1.setPosition(step_);
    // true is still returned because the answer itself was taken; the PortFailure end becomes
    // Outcome::PortFailed in the callback.
    if (!sendStep()) {
        link_.EndOperation(link::Link::EndCause::PortFailure);
        return true;
    }
    link_.MarkRequest(true, link::kind::Bootloader);
    return true;
}

void FirmwareUpgrade::ResendStep() {
    if (!image_) {
        return;
    }
    // The request is marked pending only when the frame was sent.
    link_.MarkRequest(sendStep(), link::kind::Bootloader);
}

void FirmwareUpgrade::FrameFailed() {
    const std::int32_t failures = link_.CountFailure();
    if (image_) {
        std::string what = "NO ANSWER";
        // An empty failedAnswer_ means no answer came; otherwise the refused bytes are recorded in
        // hex.
        if (!failedAnswer_.empty()) {
            what = "NOT ACKNOWLEDGED:";
            for (const std::uint8_t b : failedAnswer_) {
                what += ' ' + link::ByteToHex(b);
            }
        }
        link_.Note(std::string(text::RecordPrefix) + "FRAME " + std::to_string(step_) + " (" +
                   FrameOfStep(*image_, step_).name + ") : " + what);
        failedAnswer_.clear();
    }
    frame_.StatusBar1.setPanelText(
        2, std::string(text::ErrorsPrefix) +
               link::FormatZeroPadded(static_cast<std::uint16_t>(failures), 2));
    // More than ErrorLimit failures of one frame abandon the upgrade as NoAnswer.
    if (failures > ErrorLimit) {
        outcome_ = Outcome::NoAnswer;
        link_.EndOperation(link::EndCause::Failed);
    }
}

void FirmwareUpgrade::noteEnd(Outcome outcome) {
    if (!image_) {
        return;
    }
    const std::string frame = std::to_string(step_) + " (" + FrameOfStep(*image_, step_).name + ")";
    std::string end;
    switch (outcome) {
    case Outcome::Success:
        end = "OK, " + std::to_string(image_->lastStep() + 1) + " frames acknowledged";
        break;
    case Outcome::NoAnswer:
        end = "ABANDONED AT FRAME " + frame + " AFTER " + std::to_string(link_.state.ErrorCount) +
              " FAILURES";
        break;
    case Outcome::PortFailed:
        end = "PORT ERROR AT FRAME " + frame + ": " + link_.port().errorString();
        break;
    }
    link_.Note(std::string(text::RecordPrefix) + "END : " + end);
}

void FirmwareUpgrade::finish(Outcome outcome) {
    // The link status is refreshed before the report is written.
    connection_.RefreshLinkStatus();
    frame_.TeProgressBar1.setVisible(false);
    ui::Memo& log = frame_.TeMemo1;
    log.setColor(ui::Blue);
    log.clear();
    log.add(std::string(text::Upgrade));
    // The port name is read before the port is closed below.
    const std::string port = link_.port().portName();
    // noteEnd needs image_, so it runs before image_ is reset.
    noteEnd(outcome);
    switch (outcome) {
    case Outcome::Success:
        log.add(std::string(text::Ok));
        log.add(std::string(text::Interface));
        log.add(std::string(text::PortPrefix) + port + std::string(text::PortGone));
        break;
    case Outcome::NoAnswer:
        log.add(std::string(text::NoAnswer));
        log.add(std::string(text::RestartHint));
        log.add(std::string(text::SettingsHint));
        break;
    case Outcome::PortFailed:
        log.add(std::string(text::PortStopped) + port);
        break;
    }
    log.setVisible(true);
    frame_.TeMemo2.setVisible(false);
    frame_.TePageControl1.setEnabled(true);
    frame_.CustomItem2.setEnabled(true);
    frame_.CustomItem4.setEnabled(true);
    // The port is closed at every end: at 115200 baud it is of no use to the MODBUS
    // requests that follow, and a port that failed is opened afresh by the next request.
    link_.port().close();
    // Without an image, a late ResendStep sends nothing, and the next upgrade must load a file
    // again.
    image_.reset();
}

} // namespace tarem::firmware
