#pragma once

#include "host/ClientEdit.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace woning::host {

// The three fields of a client, for a new client or to change one: the name (required), the
// partner's name and the fiscal-partner flag. OK stays disabled while the name is empty.
class ClientDialog : public QDialog {
    Q_OBJECT
public:
    ClientDialog(const QString& title, const ClientFields& fields, QWidget* parent = nullptr);
    ClientFields fields() const;

    // Asks with a modal dialog; nullopt when the user cancels.
    static std::optional<ClientFields> ask(QWidget* parent, const QString& title, const ClientFields& fields);

private:
    QLineEdit* name_ = nullptr;
    QLineEdit* partnerName_ = nullptr;
    QCheckBox* fiscalPartner_ = nullptr;
};

}  // namespace woning::host
