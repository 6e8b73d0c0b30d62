/*
 * Builds the status page's controls, places them at fixed pixel positions and connects them to
 * their handlers and to the link. The constructor creates every control under StatusGroup, then
 * runs layOut and attachHandlers. FillStatusGrids is a separate step that writes the grids' fixed
 * titles and placeholders. Status answers reach DecodeStatus, which passes the frame, the time,
 * the three grids and the clock label to the status decoder.
 */
#include "monitor/status_page.h"

#include "monitor/status_decoder.h"

#include <array>
#include <string>

namespace tarem::monitor {

namespace {

// Nine rows of 20 pixels each: in grids A and B a header row and eight loop rows, in grid C the
// nine outputs.
constexpr int GridRows = 9;
constexpr int GridColumns = 3;
constexpr int RowHeight = 20;

// Column 0 and column 1 of the outputs grid; the V, and the A and K of "AKБ", are Latin.
constexpr std::array<std::array<std::string_view, 2>, GridRows> OutputTitles{{
    {"1.", " РЕЛЕ ПЦН \"НОРМА\""},
    {"2.", " РЕЛЕ ПЦН \"ВНИМ.\""},
    {"3.", " РЕЛЕ ПЦН \"ПОЖАР\""},
    {"4.", " РЕЛЕ ВИУ \"ПОЖАР\""},
    {"5.", " РЕЛЕ ВИУ \"ТРЕВОГА\""},
    {"6.", " ШС \"ВНЕШН.\""},
    {"7.", " ДАТЧИК КОРПУСА"},
    {"8.", " ПИТАНИЕ СЕТЬ 220V"},
    {"9.", " ПИТАНИЕ AKБ 12V"},
}};

// Row 0 is the header. Rows 1 to 8 are numbered from firstLoop, so firstLoop 9 gives ШС9 to ШС16,
// and both status columns show the unknown text until a status answer fills them.
void fillLoopGrid(ui::Grid& grid, int firstLoop) {
    grid.setCell(0, 0, "");
    grid.setCell(1, 0, " СТАТУС ШС");
    grid.setCell(2, 0, " АСПТ");
    for (int row = 1; row < GridRows; ++row) {
        grid.setCell(0, row, " ШС" + std::to_string(firstLoop + row - 1));
        grid.setCell(1, row, std::string(text::Unknown));
        grid.setCell(2, row, std::string(text::Unknown));
    }
}

// The width is the column widths plus 4, and the height is nine rows of 20 plus 4: widths 44, 164
// and 60 give a grid 272 wide and 184 high.
void shapeGrid(ui::Grid& grid, int x, int y, std::array<int, GridColumns> widths) {
    grid.setFixed(1, 0);
    grid.setRowSelect(true);
    int total = 4;
    for (int c = 0; c < GridColumns; ++c) {
        grid.setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
        total += widths[static_cast<std::size_t>(c)];
    }
    grid.setGeometry(x, y, total, GridRows * RowHeight + 4);
}

} // namespace

// StatusGroup is declared first in the class, so it is built before the controls that take its
// address as their parent. Reordering those members would hand them an unbuilt parent.
StatusPage::StatusPage(ui::WindowFrame& frame, link::Link& link, const ui::Clock& clock)
    : StatusGroup("StatusGroup", &frame.TeTabSheet3, "  СТАТУС  "),
      TeLabel1("TeLabel1", &StatusGroup, std::string(text::InitialClockLine)),
      CB_X0("CB_X0", &StatusGroup, "В ЦИКЛЕ"),
      DelayCBox("DelayCBox", &StatusGroup, "ДОП. ЗАДЕРЖКА ОЖИДАНИЯ ОТВЕТА"),
      BUTT_A1("BUTT_A1", &StatusGroup, "&ЗАПРОС ПАРАМЕТРОВ"),
      StatusGrid_A("StatusGrid_A", &StatusGroup, GridColumns, GridRows),
      StatusGrid_B("StatusGrid_B", &StatusGroup, GridColumns, GridRows),
      StatusGrid_C("StatusGrid_C", &StatusGroup, GridColumns, GridRows),
      CB_Y0("CB_Y0", &StatusGroup, "СБРОС ШС", true), CB_Y1("CB_Y1", &StatusGroup, "СНЯТИЕ ШС"),
      CB_Y2("CB_Y2", &StatusGroup, "ВЗЯТИЕ ШС"), BUTT_X1A("BUTT_X1A", &StatusGroup, "ШС1"),
      BUTT_X2A("BUTT_X2A", &StatusGroup, "ШС2"), BUTT_X3A("BUTT_X3A", &StatusGroup, "ШС3"),
      BUTT_X4A("BUTT_X4A", &StatusGroup, "ШС4"), BUTT_X1B("BUTT_X1B", &StatusGroup, "ШС5"),
      BUTT_X2B("BUTT_X2B", &StatusGroup, "ШС6"), BUTT_X3B("BUTT_X3B", &StatusGroup, "ШС7"),
      BUTT_X4B("BUTT_X4B", &StatusGroup, "ШС8"), BUTT_X1C("BUTT_X1C", &StatusGroup, "ШС9"),
      BUTT_X2C("BUTT_X2C", &StatusGroup, "ШС10"), BUTT_X3C("BUTT_X3C", &StatusGroup, "ШС11"),
      BUTT_X4C("BUTT_X4C", &StatusGroup, "ШС12"), BUTT_X1D("BUTT_X1D", &StatusGroup, "ШС13"),
      BUTT_X2D("BUTT_X2D", &StatusGroup, "ШС14"), BUTT_X3D("BUTT_X3D", &StatusGroup, "ШС15"),
      BUTT_X4D("BUTT_X4D", &StatusGroup, "ШС16"), BUTT_A7("BUTT_A7", &StatusGroup, "СБРОС"),
      BUTT_A6("BUTT_A6", &StatusGroup), BUTT_A8("BUTT_A8", &StatusGroup, "СБРОС НЕИСПР."),
      frame_(frame), link_(link), clock_(clock) {
    TeLabel1.setAlignment(ui::Align::Right);
    BUTT_A6.setPicture("sound-off");
    layOut();
    // Handlers come last: building the page fires nothing.
    attachHandlers();
}

void StatusPage::layOut() {
    StatusGroup.setGeometry(4, 4, 848, 388);

    BUTT_A1.setGeometry(8, 20, 200, 30);
    CB_X0.setGeometry(220, 25, 100, 20);
    DelayCBox.setGeometry(330, 25, 260, 20);
    TeLabel1.setGeometry(594, 25, 246, 20);

    // Grid A spans x 8 to 280, grid B 286 to 558 and grid C 564 to 844, all inside the 848-pixel
    // group. Each grid ends at y 242, above the command row.
    shapeGrid(StatusGrid_A, 8, 58, {44, 164, 60});
    shapeGrid(StatusGrid_B, 286, 58, {44, 164, 60});
    shapeGrid(StatusGrid_C, 564, 58, {24, 170, 82});

    constexpr int CommandTop = 256;
    CB_Y0.setGeometry(8, CommandTop, 120, 20);
    CB_Y1.setGeometry(8, CommandTop + 30, 120, 20);
    CB_Y2.setGeometry(8, CommandTop + 60, 120, 20);
    // Buttons run four to a row, 78 pixels apart: the sixth (i 5) sits in column 1, row 1, at x
    // 218, y 284.
    for (std::size_t i = 0; i < LoopButtons.size(); ++i) {
        const int column = static_cast<int>(i % 4);
        const int row = static_cast<int>(i / 4);
        named<ui::Button>(LoopButtons[i].name)
            .setGeometry(140 + column * 78, CommandTop - 4 + row * 32, 72, 28);
    }
    BUTT_A7.setGeometry(564, CommandTop - 4, 150, 32);
    BUTT_A8.setGeometry(564, CommandTop + 36, 150, 32);
    BUTT_A6.setGeometry(730, CommandTop - 4, 48, 48);
}

void StatusPage::attachHandlers() {
    BUTT_A1.onClick = [this](ui::Object& sender) { BUTT_A1Click(sender); };
    for (const Command& command : Commands) {
        // The handler captures a reference to its table entry, not a copy, so the entry must live
        // as long as the button's handler.
        named<ui::Button>(command.button).onClick = [this, &command](ui::Object& sender) {
            CommandClick(command, sender);
        };
    }
    for (const LoopButton& button : LoopButtons) {
        named<ui::Button>(button.name).onClick = [this, &button](ui::Object& sender) {
            LoopButtonClick(button, sender);
        };
    }
    // All mode boxes share one handler, which is given only the box that was clicked.
    for (const LoopMode& mode : LoopModes) {
        named<ui::CheckBox>(mode.box).onClick = [this](ui::Object& sender) {
            ModeBoxClick(sender);
        };
    }

    // The status decoder refuses a block of another size with its own line.
    link_.registerReadDecoder(StatusKind, [this](const link::Answer& a) { return DecodeStatus(a); },
                              true, {link::AnswerSize::Rule::DecoderJudges});
    link_.registerStep(link::mode::Polling, [this] { PollStep(); });
    // A failed read is passed over: polling goes on with the next one.
    link_.registerOperation(link::mode::Polling, link::mode::Polling,
                            link::Link::FailurePolicy::PassOver(),
                            [this](link::EndCause) { EndPolling(); });
    // The box is read each time the link asks, so ticking it changes the wait from the next
    // exchange on.
    link_.ExtendedWait = [this] { return DelayCBox.checked(); };
}

void StatusPage::FillStatusGrids() {
    fillLoopGrid(StatusGrid_A, 1);
    fillLoopGrid(StatusGrid_B, 9);
    // Grid C has no header row: each of its nine rows takes an output's number and title from
    // OutputTitles.
    for (int row = 0; row < GridRows; ++row) {
        const auto& titles = OutputTitles[static_cast<std::size_t>(row)];
        StatusGrid_C.setCell(0, row, std::string(titles[0]));
        StatusGrid_C.setCell(1, row, std::string(titles[1]));
        StatusGrid_C.setCell(2, row, std::string(text::Unknown));
    }
}

std::uint8_t StatusPage::DecodeStatus(const link::Answer& answer) {
    // The time is taken before decoding and is handed to the decoder as hour, minute and second.
    const auto now = clock_.now();
    // The status layout is read from the whole frame: its decoder judges the length.
    const auto frame = answer.frame;
    ShownClock clock;
    const std::uint8_t result = monitor::DecodeStatus(
        frame, TimeOfDay{now.hour, now.minute, now.second}, link_.log,
        StatusView{StatusGrid_A, StatusGrid_B, StatusGrid_C, TeLabel1}, &clock);
    // Only a result equal to StatusKind sets PanelClock. Any other result leaves the last accepted
    // clock, or none, in place.
    if (result == StatusKind) {
        PanelClock = clock;
    }
    return result;
}

} // namespace tarem::monitor
