#pragma once

#include <QMainWindow>

/// The application's top-level window.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
