#pragma once
// A push button that Enter presses while it has the focus, as Space does. It is never a
// default button: Enter elsewhere in the window presses nothing.

#include <QPushButton>

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
