//===- tests/codecs/registration/AllRows.cpp - The every-row test area ----===//
#include "AllRowsControl.h"

#include "codecs/registration/FactoryRows.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace allrows {

Control& control() {
  // Built on the first call, so the tests and the row factories reach the same record whichever of
  // them asks first.
  static Control instance;
  return instance;
}

namespace {

// Each Position makes a class of its own, and with it a separate singleton and ID; Position 3
// gives "test.row.3".
template <int Position>
class RowFactory : public vrdx::StreamAdaptorFactory, public vrdx::Singleton<RowFactory<Position>> {
public:
  RowFactory() : mID(L"test.row." + std::to_wstring(Position)) {
    Control& c = control();
    // The check comes before the count, so a construction that throws is not counted in
    // constructed. Nothing here resets the record: the position throws again until the test
    // changes it.
    if (c.throwPosition == Position) {
      if (c.what == Throw::STD_EXCEPTION)
        throw std::runtime_error("row " + std::to_string(Position) + " refused");
      if (c.what == Throw::INT)
        throw Position;
    }
    ++c.constructed;
  }
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mID; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }

private:
  std::wstring mID;
};

void callAtEight(vrdx::ExtensionManager& manager) {
  control().events.push_back("call 8");
  control().callManager = &manager;
}

void releaseAtEight() {
  control().events.push_back("release 8");
}

// The comma fold binds from left to right, and each entry is zero-based: 26 binds row 27, 0 binds
// row 1.
template <int... Positions> void bindFactories(codecs::FactoryRows& rows, std::integer_sequence<int, Positions...>) {
  (rows.bind<RowFactory<Positions + 1>>(Positions + 1), ...);
}

} // namespace
} // namespace allrows

// Bound in reverse on purpose: the entry points sort by position.
void bindAllTestRows(codecs::FactoryRows& rows) {
  rows.bindCall(8, &allrows::callAtEight, &allrows::releaseAtEight);
  // Entry 7 is left out because it would be row 8, which bindCall has taken.
  allrows::bindFactories(rows, std::integer_sequence<int, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
                                                     11, 10, 9, 8, 6, 5, 4, 3, 2, 1, 0>());
}
