// The proof list of the pending transactions before they are posted: each transaction with
// what the posting would charge, the ones that fail a check flagged with why, totals by job
// and a grand total, on the product's report page.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "matentry/pricing.h"
#include "output/report_page.h"

namespace orv {

inline constexpr std::string_view kProofTitle = "INVENTORY ISSUES TO JOBS PROOF LIST";

struct ProofInput {
  std::vector<Priced> txns;              // in the posting's order
  JobSegments levels;                    // of "JCONE" record "R2"
  std::map<std::string, std::string> jobNames;  // job master key -> job name
  int jobKeyLength = 11;                 // bytes of a job's key in the job master
};

// Writes the list through page (whose DEVICE, LPP, PGLEN and date are set). Returns how many
// transactions fail a check.
int writeProof(const ProofInput& in, ReportPage& page);

// The input for the installation's files: the pending transactions priced by method, the job
// levels and the names of the jobs they name.
ProofInput proofInput(Checker& checker, const std::string& method);

}  // namespace orv
