/*
 * Keeps the parameter list of the event types and runs handlers behind a replaceable guard.
 * EventParameters looks a type up in a table built on first use, and MethodSuitsEvent compares a
 * method's signature with the list it gets back. RunHandler is independent of the table: it passes
 * a callable to the one runner that the whole program shares, which SetHandlerRunner exchanges.
 */
#include "pageplayer/toolkit/Events.h"

#include "pageplayer/toolkit/Controls.h"

#include <QtGlobal>

#include <exception>
#include <unordered_map>

namespace {

// Turns a list of C++ types into their run-time descriptions, in the order written; that order is
// the one MethodSuitsEvent compares by position.
template <class... Params>
std::vector<QMetaType> Params_() {
    return {QMetaType::fromType<Params>()...};
}

using Sender = QObject*;
using Shift = Tk::TShiftState;

// A new event struct needs a row here. Without one EventParameters returns nullptr and
// MethodSuitsEvent refuses every method for that type.
const std::unordered_map<int, std::vector<QMetaType>>& EventTable() {
    // Built once, on the first call, and const afterwards, so pointers to its entries stay valid
    // until the program ends.
    static const std::unordered_map<int, std::vector<QMetaType>> table = [] {
        std::unordered_map<int, std::vector<QMetaType>> t;
        // The key is the numeric type id, which is settled at run time; a second row for the same
        // type would replace the first.
        auto add = [&t](QMetaType type, std::vector<QMetaType> params) { t[type.id()] = std::move(params); };
        add(QMetaType::fromType<TNotifyEvent>(), Params_<Sender>());
        add(QMetaType::fromType<TMouseEvent>(), Params_<Sender, Tk::TMouseButton, Shift, int, int>());
        add(QMetaType::fromType<TMouseMoveEvent>(), Params_<Sender, Shift, int, int>());
        add(QMetaType::fromType<TKeyEvent>(), Params_<Sender, uint16_t*, Shift>());
        add(QMetaType::fromType<TKeyPressEvent>(), Params_<Sender, char*>());
        add(QMetaType::fromType<TDragDropEvent>(), Params_<Sender, QObject*, int, int>());
        add(QMetaType::fromType<TDragOverEvent>(), Params_<Sender, QObject*, int, int, Tk::TDragState, bool*>());
        add(QMetaType::fromType<TEndDragEvent>(), Params_<Sender, QObject*, int, int>());
        add(QMetaType::fromType<TStartDragEvent>(), Params_<Sender, TDragObject*>());
        add(QMetaType::fromType<TStartDockEvent>(), Params_<Sender, TDragDockObject*>());
        add(QMetaType::fromType<TCanResizeEvent>(), Params_<Sender, int*, int*, bool*>());
        add(QMetaType::fromType<TConstrainedResizeEvent>(), Params_<Sender, int*, int*, int*, int*>());
        add(QMetaType::fromType<TDockDropEvent>(), Params_<Sender, TDragDockObject*, int, int>());
        add(QMetaType::fromType<TDockOverEvent>(),
            Params_<Sender, TDragDockObject*, int, int, Tk::TDragState, bool*>());
        add(QMetaType::fromType<TGetSiteInfoEvent>(), Params_<Sender, TControl*, TRect*, TPoint, bool*>());
        add(QMetaType::fromType<TUnDockEvent>(), Params_<Sender, TControl*, TWinControl*, bool*>());
        add(QMetaType::fromType<TCloseEvent>(), Params_<Sender, Tk::TCloseAction*>());
        add(QMetaType::fromType<TCloseQueryEvent>(), Params_<Sender, bool*>());
        add(QMetaType::fromType<TMouseWheelEvent>(), Params_<Sender, Shift, int, TPoint, bool*>());
        add(QMetaType::fromType<TMouseWheelUpDownEvent>(), Params_<Sender, Shift, TPoint, bool*>());
        // The only row that does not begin with Sender: a shortcut handler gets the key message
        // first.
        add(QMetaType::fromType<TShortCutEvent>(), Params_<TWMKey*, bool*>());
        add(QMetaType::fromType<TMenuDrawItemEvent>(), Params_<Sender, TCanvas*, TRect, bool>());
        add(QMetaType::fromType<TMenuMeasureItemEvent>(), Params_<Sender, TCanvas*, int*, int*>());
        add(QMetaType::fromType<TProgressEvent>(),
            Params_<Sender, Tk::TProgressStage, uint8_t, bool, TRect, QByteArray>());
        return t;
    }();
    return table;
}

} // namespace

const std::vector<QMetaType>* EventParameters(QMetaType eventType) {
    const auto& table = EventTable();
    auto it = table.find(eventType.id());
    return it == table.end() ? nullptr : &it->second;
}

// The match is exact, with no conversions. A TNotifyEvent passes one QObject*, so a void method
// taking one QObject* suits, while one taking nothing fails on the count (0 against 1) and one
// taking TControl* fails on the type.
bool MethodSuitsEvent(const QMetaMethod& method, QMetaType eventType) {
    const auto* params = EventParameters(eventType);
    if (!params || method.returnMetaType() != QMetaType::fromType<void>())
        return false;
    // Equal counts must be settled first, as the loop below indexes params by the method's own
    // count.
    if (method.parameterCount() != int(params->size()))
        return false;
    for (int i = 0; i < method.parameterCount(); ++i)
        if (method.parameterMetaType(i) != (*params)[i])
            return false;
    return true;
}

namespace {

void LogEscapingException(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The text goes in as an argument, so a percent sign in it is not read as a format.
        qWarning("%s", e.what());
    }
}

// Never null, since SetHandlerRunner puts the logging function in place of null; RunHandler
// therefore calls it unchecked.
THandlerRunner HandlerRunner = LogEscapingException;

}  // namespace

void SetHandlerRunner(THandlerRunner run) { HandlerRunner = run ? run : LogEscapingException; }

void RunHandler(const std::function<void()>& handler) { HandlerRunner(handler); }
