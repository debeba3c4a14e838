#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "forms/control.h"

class QTimer;
class QTabWidget;

namespace pastrel {

// The native window of a form: a close through the title bar or Alt+F4 asks the form,
// Escape does nothing.
class form_dialog : public QDialog {
  public:
    explicit form_dialog(form& f);
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    form& form_;
};

// A form drawn with Qt Widgets at its twips geometry. It mirrors every property change
// onto the widgets with their signals blocked, and hands every user action to the
// control's own setter, so a handler runs once per action whichever side started it.
// The widgets are made when the window is first shown (or asked for), from the controls'
// state at that moment; timers run from the start.
class form_window : public QObject, public form_view {
  public:
    // Becomes the view of `f`; the form must outlive its use of the view (the view never
    // touches the form once it is being destroyed).
    form_window(form& f, QIcon icon);
    ~form_window() override;

    void changed(control& c, prop p) override;

    // The window, built on first use.
    form_dialog& window();
    // The widget that draws `c`, null for controls that draw nothing.
    QWidget* widget(const control& c);
    // Pixels for twips along x and y, at the screen's DPI.
    int px_x(int twips) const;
    int px_y(int twips) const;
    // Draws at this DPI instead of the screen's; before the window is made.
    void set_dpi(double x, double y);

    // Shown next as an application-modal window.
    void set_modal(bool modal) { modal_ = modal; }
    // Called whenever the window hides.
    std::function<void()> on_hidden;
    // Gives the window icon when the window is made; the icon passed in otherwise.
    std::function<QIcon()> icon_source;
    // Called with the native window before each time it is shown.
    std::function<void(std::uintptr_t)> on_native_window;

  private:
    void build();
    QWidget* make_widget(control& c, QWidget* parent);
    void connect_widget(control& c, QWidget* w);
    void show_window();
    void focus_widget(control& c);
    void place_all();
    QRect designed(const control& c, const QWidget* w) const;
    void sync(control& c, prop p);
    void sync_all(control& c);
    void start_timers();
    void run_timer(timer& t);

    form& form_;
    QIcon icon_;
    double dpi_x_ = 96.0;
    double dpi_y_ = 96.0;
    QPointer<form_dialog> window_;
    QTabWidget* tabs_ = nullptr;
    std::map<const control*, QWidget*> widgets_;
    std::map<const control*, QTimer*> timers_;
    control* pending_focus_ = nullptr;
    bool modal_ = false;
    bool placed_ = false;
};

}  // namespace pastrel
