/*
 * Shows a form with a client's three fields and hands back what was typed as ClientFields. Each
 * change of a field runs the same check, which switches OK on or off, and ask passes the fields on
 * only when the dialog was accepted. Nothing is stored here.
 */
#include "host/ClientDialog.h"

#include "data/Constants.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace woning::host {

ClientDialog::ClientDialog(const QString& title, const ClientFields& fields, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    // Made without a parent: the layouts hand the fields to the dialog, which then deletes them
    // with itself.
    name_ = new QLineEdit(QString::fromStdString(fields.name));
    name_->setObjectName(QStringLiteral("clientName"));
    partnerName_ = new QLineEdit(QString::fromStdString(fields.partnerName));
    partnerName_->setObjectName(QStringLiteral("partnerName"));
    // As many as the module's name fields hold (in UTF-16 units, which a rare character takes
    // two of: the store's own check in characters has the last word).
    name_->setMaxLength(data::ClientNameSize);
    partnerName_->setMaxLength(data::ClientNameSize);
    fiscalPartner_ = new QCheckBox(tr("Fiscaal partner"));
    fiscalPartner_->setObjectName(QStringLiteral("fiscalPartner"));
    fiscalPartner_->setChecked(fields.fiscalPartner);

    auto* form = new QFormLayout;
    form->addRow(tr("Naam:"), name_);
    form->addRow(tr("Naam partner:"), partnerName_);
    form->addRow(QString(), fiscalPartner_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuleren"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The same rules as the command line's (ClientEdit.h), so OK never leads to a refusal.
    const auto update = [this, buttons] {
        // Trimmed, so a name of only spaces counts as empty. With a name filled in, no partner's
        // name and the box ticked, OK is off; clearing the box or typing a partner's name turns it
        // on.
        const bool named = !name_->text().trimmed().isEmpty();
        const bool partnerNamed = !partnerName_->text().trimmed().isEmpty();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(named && (partnerNamed || !fiscalPartner_->isChecked()));
    };
    connect(name_, &QLineEdit::textChanged, this, update);
    connect(partnerName_, &QLineEdit::textChanged, this, update);
    connect(fiscalPartner_, &QCheckBox::toggled, this, update);
    // The starting values were set before the signals were connected, so without this call a new
    // client's empty form would open with OK enabled.
    update();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Must follow the filling of the layout, since the height comes from what it holds.
    resize(420, sizeHint().height());
}

// Trims as the OK check does, so the name it found filled in is not empty here either: " Jan "
// becomes "Jan".
ClientFields ClientDialog::fields() const {
    return {name_->text().trimmed().toStdString(), partnerName_->text().trimmed().toStdString(),
            fiscalPartner_->isChecked()};
}

// Blocks until the dialog closes; the fields are copied out before the dialog is destroyed on
// return.
std::optional<ClientFields> ClientDialog::ask(QWidget* parent, const QString& title, const ClientFields& fields) {
    ClientDialog dialog(title, fields, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.fields();
}

}  // namespace woning::host
