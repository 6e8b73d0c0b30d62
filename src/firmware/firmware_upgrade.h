#pragma once

#include "firmware/packed_image.h"
#include "link/connection_settings.h"
#include "link/link.h"
#include "ui/services.h"
#include "ui/window_frame.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarem::firmware {

namespace text {
inline constexpr std::string_view Download = "   : download firmware...";
inline constexpr std::string_view BadSize = "   : ОШИБКА: НЕВЕРНЫЙ РАЗМЕР ФАЙЛА.";
inline constexpr std::string_view IoErrorPrefix = "   : ERROR - ";
inline constexpr std::string_view Upgrade = "   : firmware upgrade...";
inline constexpr std::string_view Ok = "   : OK.";
inline constexpr std::string_view Interface = "   : Активный интерфейс -> RS-485";
inline constexpr std::string_view PortPrefix = "   : Порт ";
inline constexpr std::string_view PortGone = " больше недоступен.";
inline constexpr std::string_view NoAnswer = "   : ERROR: Нет ответа от прибора.";
inline constexpr std::string_view RestartHint =
    "   : ? -> Перезапустить прибор в режиме загрузчика;";
inline constexpr std::string_view SettingsHint = "   :   -> Проверить настройки COM порта;";
inline constexpr std::string_view PortStopped = "   : ОСТАНОВЛЕНО - ОШИБКА ОТКРЫТИЯ ПОРТА ";
inline constexpr std::string_view ErrorsPrefix = "UPGRADE PROCESS : ОШИБКИ -> ";
// The upgrade's lines in the record of the traffic (the window's log shows none of them).
inline constexpr std::string_view RecordPrefix = "UPGRADE ";
} // namespace text

inline constexpr std::uint32_t BootloaderBaud = 115200;
// More consecutive failures than this abandon the upgrade.
inline constexpr int ErrorLimit = 5;

// The menu item "Upgrade Firmware": loads a packed image file into the panel's bootloader,
// one frame per acknowledgement, with progress, retries and the closing messages.
class FirmwareUpgrade {
public:
    // Attaches the menu handler and registers the acknowledgement check, the retry step,
    // the failure handler and the end routine with the link.
    FirmwareUpgrade(ui::WindowFrame& frame, link::Link& link, link::ConnectionSettings& connection,
                    ui::Dialogs& dialogs, ui::FileSystem& files);
    FirmwareUpgrade(const FirmwareUpgrade&) = delete;
    FirmwareUpgrade& operator=(const FirmwareUpgrade&) = delete;

    void CustomItem13Click(ui::Object& sender);
    // Takes a 07 A5 answer to an upgrade frame and sends the next frame, or finishes.
    bool CheckAcknowledgement(std::span<const std::uint8_t> answer);
    // The sequencer's step after a failure: the frame of the current step again.
    void ResendStep();
    // A time-out or an answer that is no acknowledgement.
    void FrameFailed();

    int UpgradeStep() const { return step_; }
    const std::optional<UpgradeImage>& image() const { return image_; }

private:
    enum class Outcome { Success, NoAnswer, PortFailed };

    bool sendStep();
    void finish(Outcome outcome);
    // The upgrade's end in the record of the traffic.
    void noteEnd(Outcome outcome);

    ui::WindowFrame& frame_;
    link::Link& link_;
    link::ConnectionSettings& connection_;
    ui::Dialogs& dialogs_;
    ui::FileSystem& files_;
    std::optional<UpgradeImage> image_;
    int step_ = 0;
    Outcome outcome_ = Outcome::Success;
    // The answer of the frame that has just failed, when bytes came.
    std::vector<std::uint8_t> failedAnswer_;
};

} // namespace tarem::firmware
