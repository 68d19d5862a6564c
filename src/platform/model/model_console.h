#pragma once

#include <optional>

#include "platform/console.h"
#include "platform/model/backend.h"

namespace wayplan {

// The console as the machine's text screen, with input from a back end.
class ModelConsole : public Console {
 public:
  ModelConsole(Machine& machine, Backend& backend) : machine_(machine), backend_(backend) {}

  void setWindow(int x1, int y1, int x2, int y2) override;
  void clearWindow() override;
  void gotoXY(int column, int row) override;
  int whereX() const override;
  int whereY() const override;
  void setTextColor(int color) override;
  void setTextBackground(int color) override;
  using Console::write;
  using Console::writeLine;
  void write(std::string_view text) override;
  void writeVerbatim(std::string_view text) override;
  void writeLine() override;
  int readKey() override;
  bool keyPressed() override;
  std::string readLine(std::size_t capacity) override;
  void delay(int milliseconds) override;

 private:
  void checkBreak();
  void newLine();
  void scrollWindowUp();
  void changed();

  Machine& machine_;
  Backend& backend_;
  std::optional<std::uint8_t> pendingScan_;
};

}  // namespace wayplan
