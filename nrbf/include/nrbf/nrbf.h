// MS-NRBF (.NET Remoting Binary Format) object graphs: model, reader and writer.
#pragma once

#include "nrbf/graph.h"
#include "nrbf/reader.h"
#include "nrbf/result.h"
#include "nrbf/types.h"
#include "nrbf/writer.h"
