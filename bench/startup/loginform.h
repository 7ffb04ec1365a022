#pragma once

// The yardstick's form: the fields and buttons of the login window as a plain
// Qt form (the client shows its real window, built from its layout).
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

inline void fillLoginForm(QWidget* form)
{
    auto* grid = new QGridLayout(form);
    grid->addWidget(new QLabel(QStringLiteral("&Server:")), 0, 0);
    grid->addWidget(new QComboBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("&User:")), 1, 0);
    grid->addWidget(new QLineEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("&Password:")), 2, 0);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("&Language:")), 3, 0);
    grid->addWidget(new QComboBox, 3, 1);
    grid->addWidget(new QPushButton(QStringLiteral("&Log on")), 4, 0);
    grid->addWidget(new QPushButton(QStringLiteral("Cancel")), 4, 1);
}
