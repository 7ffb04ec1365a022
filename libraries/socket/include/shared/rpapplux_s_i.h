#pragma once

// All protocol records of the services between client and server.

#include <shared/cp.h>
#include <shared/dod.h>
#include <shared/dsr.h>
#include <shared/id.h>
#include <shared/id_2.h>
#include <shared/ii.h>
#include <shared/iit.h>
#include <shared/iri.h>
#include <shared/irit.h>
#include <shared/lbci.h>
#include <shared/lbii.h>
#include <shared/mi.h>
#include <shared/mii.h>
#include <shared/s3sovarianthash.h>
#include <shared/ssc.h>
#include <shared/ssf.h>
#include <shared/ssi.h>
#include <shared/ssm.h>
#include <shared/ssp7.h>
#include <shared/ssp9.h>
#include <shared/v.h>
