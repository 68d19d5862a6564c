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

  Ident askOnce(int row, std::string_view question, bool destination) {
    console_.gotoXY(26, row);
    console_.setTextColor(colour::white);
    if (destination) console_.setTextBackground(colour::cyan);
    console_.write(question);
    console_.setTextBackground(colour::lightGrey);
    console_.write(std::string(fieldWidth, ' '));
    console_.gotoXY(fieldColumn, row);
    console_.setTextColor(colour::black);

    int i = 1;
    int k = 0;
    int entryColumn = fieldColumn;
    writeInField(console_, fieldColumn, row, idAt(i).view());
    console_.gotoXY(fieldColumn, row);
    Ident entered;

    for (;;) {
      const int key = console_.readKey();
      if (key == 0) {
        const int code = console_.readKey();
        const int n = count();
        if (code == scan::right) {
          if (i < n) ++i;
        } else if (code == scan::left) {
          if (i > 1) --i;
        } else if (code == scan::ctrlRight) {
          i = (i + 10 <= n) ? i + 10 : std::max(n, 1);
        } else if (code == scan::ctrlLeft) {
          i = (i > 10) ? i - 10 : 1;
        }
        entered = idAt(i);
        writeInField(console_, entryColumn, row, entered.view());
        console_.gotoXY(std::min(entryColumn, fieldEnd - 1), row);
        continue;
      }

      const char c = static_cast<char>(key);
      ++k;
      if (k == 1 && c != keyEnter) entered.clear();
      if (c != keyEnter && k <= 3)
        writeInField(console_, entryColumn, row, std::string(static_cast<std::size_t>(4 - k), ' '));
      const char shown = upperAscii(c);
      if (c != keyBackspace && c != keyEnter)
        writeInField(console_, entryColumn, row, std::string_view(&shown, 1));
      // The entry position stays within the field and one cell past it, so the field never
      // shows more than the entry holds.
      if (c == keyBackspace) {
        entryColumn = std::max(entryColumn - 1, fieldColumn);
        --k;
        entered.pop_back();
      } else {
        entryColumn = std::min(entryColumn + 1, fieldEnd);
        if (c != keyEnter) entered.push_back(shown);
      }
      console_.gotoXY(std::min(entryColumn, fieldEnd - 1), row);
      if (c == keyEnter) break;
    }

    if (entered.empty()) entered = idAt(i);
    return entered.padded();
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
  console.setTextColor(colour::black);
  console.setTextBackground(colour::lightGrey);
  console.gotoXY(1, 20);
  console.write(std::string(32, ' '));
  console.gotoXY(5, 20);
  console.write("Exit with Ctrl-Break...");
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
