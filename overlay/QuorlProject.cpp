// QuorlProject: the overlay test window. Without a usable display it says why
// and ends with 1.
#include <exception>
#include <iostream>
#include <memory>

#include "overlay/QuorlUnit.h"
#include "ui/X11BackEnd.h"

int main() {
  try {
    ui::TApplication application(std::make_unique<ui::TX11BackEnd>());
    application.Initialize();
    application.CreateForm(QuorlForm);
    application.Run();
  } catch (const std::exception& error) {
    std::cerr << "QuorlProject: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
