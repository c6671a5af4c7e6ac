// Invoices on the screen: the list with when each last printed, an invoice entered header first
// and then line by line with every amount computed, change and delete (asking first for one
// that has printed), and the billing of a job's posted issues.
#pragma once

namespace orv {

// The screens until the user leaves the list with Esc; returns the exit status.
int INVOICEENTRY();

}  // namespace orv
