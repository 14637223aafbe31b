#include "wm_frame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

std::optional<WmFrame> windowManagerFrame(const QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QWindow* handle = window.windowHandle();
    if (!x11 || !handle || !x11->connection()) return std::nullopt;
    xcb_connection_t* conn = x11->connection();
    const auto id = static_cast<xcb_window_t>(handle->winId());

    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 1, static_cast<uint16_t>(std::strlen(kName)), kName), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!prop || prop->type != XCB_ATOM_CARDINAL || prop->format != 32 ||
        xcb_get_property_value_length(prop.get()) != 16)
        return std::nullopt;
    const auto* e =
        static_cast<const uint32_t*>(xcb_get_property_value(prop.get()));  // left, right, top, bottom
    if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0) return std::nullopt;

    Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, id), nullptr));
    if (!geo) return std::nullopt;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(conn, xcb_translate_coordinates(conn, id, geo->root, 0, 0), nullptr));
    if (!at) return std::nullopt;

    // The server counts device pixels; the window's own are those divided by its scale.
    const double scale = handle->devicePixelRatio() > 0 ? handle->devicePixelRatio() : 1.0;
    auto px = [scale](double v) { return static_cast<int>(std::lround(v / scale)); };
    WmFrame f;
    f.margins = QMargins(px(e[0]), px(e[2]), px(e[1]), px(e[3]));
    f.contentsAt = QPoint(px(at->dst_x), px(at->dst_y));
    return f;
}

}  // namespace velmora
