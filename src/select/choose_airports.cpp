#include "select/choose_airports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/console.h"
#include "screens/text_screens.h"

namespace wayplan {

namespace {

constexpr int fieldColumn = 51;
constexpr int fieldWidth = 5;
constexpr int fieldEnd = fieldColumn + fieldWidth;  // one past the field's last cell

// The IDs of the list in list order; grows with the list, so no airport is cut off.
std::vector<Ident> collectIds(const WaypointList& airportList) {
  std::vector<Ident> ids;
  ids.reserve(airportList.size());
  for (const Waypoint& airport : airportList) ids.push_back(airport.ident);
  return ids;
}

// Writes text from `column` on, but only into the cells of the field, so that nothing ever
// lands on the box or its frame.
void writeInField(Console& console, int column, int row, std::string_view text) {
  for (char c : text) {
    if (column >= fieldColumn && column < fieldEnd) {
      console.gotoXY(column, row);
      console.writeVerbatim(std::string_view(&c, 1));
    }
    ++column;
  }
}

// The list position (1 to n) a special key leads to: one or ten IDs on or back, never past
// either end; other keys leave it.
int stepThroughList(int scanCode, int position, int n) {
  static constexpr struct {
    std::uint8_t scanCode;
    int (*step)(int position, int n);
  } steps[] = {
      {scan::right, [](int i, int n) { return i < n ? i + 1 : i; }},
      {scan::left, [](int i, int) { return i > 1 ? i - 1 : i; }},
      {scan::ctrlRight, [](int i, int n) { return i + 10 <= n ? i + 10 : std::max(n, 1); }},
      {scan::ctrlLeft, [](int i, int) { return i > 10 ? i - 10 : 1; }},
  };
  for (const auto& entry : steps)
    if (entry.scanCode == scanCode) return entry.step(position, n);
  return position;
}

class Selection {
 public:
  Selection(Platform& platform, const std::vector<Ident>& ids)
      : platform_(platform), console_(platform.console), ids_(ids) {}

  // Asks until the entry is an ID of the list; returns it padded to five characters.
  Ident ask(int row, std::string_view question, bool destination) {
    for (;;) {
      const Ident entry = askOnce(row, question, destination);
      if (std::find(ids_.begin(), ids_.end(), entry) != ids_.end()) return entry;
      warnAirportNotFound(platform_, entry.view());
    }
  }

 private:
  int count() const { return static_cast<int>(ids_.size()); }
  // An empty list has no ID to show or take: the field then shows blanks.
  Ident idAt(int i) const { return (i >= 1 && i <= count()) ? ids_[i - 1] : Ident(); }

  // One question as it is being answered: the list position the cursor keys move, the keys
  // typed since the question less those taken back, the entry cell and the entry so far.
  struct Answer {
    int position = 1;
    int typed = 0;
    int column = fieldColumn;
    Ident entered;
  };

  Ident askOnce(int row, std::string_view question, bool destination) {
    showQuestion(row, question, destination);
    Answer answer;
    writeInField(console_, fieldColumn, row, idAt(answer.position).view());
    console_.gotoXY(fieldColumn, row);
    for (;;) {
      const int key = console_.readKey();
      if (key == 0)
        browse(console_.readKey(), row, answer);
      else if (type(static_cast<char>(key), row, answer))
        break;
    }
    if (answer.entered.empty()) answer.entered = idAt(answer.position);
    return answer.entered.padded();
  }

  void showQuestion(int row, std::string_view question, bool destination) {
    console_.gotoXY(26, row);
    console_.setTextColor(colour::white);
    if (destination) console_.setTextBackground(colour::cyan);
    console_.write(question);
    console_.setTextBackground(colour::lightGrey);
    console_.write(std::string(fieldWidth, ' '));
    console_.gotoXY(fieldColumn, row);
    console_.setTextColor(colour::black);
  }

  // A special key: the ID at the list position it leads to becomes the entry and is shown from
  // the entry cell on.
  void browse(int scanCode, int row, Answer& answer) {
    answer.position = stepThroughList(scanCode, answer.position, count());
    answer.entered = idAt(answer.position);
    writeInField(console_, answer.column, row, answer.entered.view());
    console_.gotoXY(std::min(answer.column, fieldEnd - 1), row);
  }

  // A typed key; true for Enter, which ends the answer.
  bool type(char c, int row, Answer& answer) {
    ++answer.typed;
    if (answer.typed == 1 && c != keyEnter) answer.entered.clear();
    if (c != keyEnter && answer.typed <= 3)
      writeInField(console_, answer.column, row,
                   std::string(static_cast<std::size_t>(4 - answer.typed), ' '));
    const char shown = upperAscii(c);
    if (c != keyBackspace && c != keyEnter)
      writeInField(console_, answer.column, row, std::string_view(&shown, 1));
    // The entry position stays within the field and one cell past it, so the field never
    // shows more than the entry holds.
    if (c == keyBackspace) {
      answer.column = std::max(answer.column - 1, fieldColumn);
      --answer.typed;
      answer.entered.pop_back();
    } else {
      answer.column = std::min(answer.column + 1, fieldEnd);
      if (c != keyEnter) answer.entered.push_back(shown);
    }
    console_.gotoXY(std::min(answer.column, fieldEnd - 1), row);
    return c == keyEnter;
  }

  Platform& platform_;
  Console& console_;
  const std::vector<Ident>& ids_;
};

void showSelectionScreen(Console& console) {
  console.clearWindow();
  console.gotoXY(10, 8);
  console.write("Choose Airports using the horizontal Cursor and Ctrl-Cursor keys");
  console.gotoXY(10, 9);
  console.write("                or key in the Airport IDs ...");
  showKeyBar(console, 20, 32, "Exit with Ctrl-Break...");
  console.setTextColor(colour::yellow);
  console.setTextBackground(colour::cyan);
  for (int row = 2; row <= 6; ++row) {
    console.gotoXY(24, row);
    console.write(std::string(34, ' '));
  }
  drawFrame(console, 24, 2, 57, 6);
}

// Copies every record of the departure ID in list order, then the last record of the
// destination ID.
WaypointList buildNavaidList(Platform& platform, const WaypointList& airportList,
                             const Ident& departure, const Ident& destination) {
  WaypointList navaidList = makeRecordList<Waypoint>(platform.store);
  const auto append = [&](const Waypoint& record) {
    if (!appendRecord(navaidList, record)) stopFromGraphics(platform, memoryMessageNodes);
  };
  for (const Waypoint& airport : airportList)
    if (airport.ident == departure) append(airport);
  const Waypoint* last = nullptr;
  for (const Waypoint& airport : airportList)
    if (airport.ident == destination) last = &airport;
  if (last != nullptr) append(*last);
  return navaidList;
}

}  // namespace

WaypointList chooseAirports(Platform& platform, const WaypointList& airportList) {
  Console& console = platform.console;
  const std::vector<Ident> ids = collectIds(airportList);
  showSelectionScreen(console);

  Selection selection(platform, ids);
  const Ident departure = selection.ask(3, "Departure Airport ID :   ", false);
  const Ident destination = selection.ask(5, "Destination Airport ID : ", true);

  console.setTextColor(colour::yellow);
  console.setTextBackground(colour::blue);
  console.gotoXY(2, 8);
  console.write(std::string(77, ' '));
  console.gotoXY(2, 9);
  console.write(std::string(77, ' '));
  return buildNavaidList(platform, airportList, departure, destination);
}

}  // namespace wayplan
