/*
 * jux: the media-graph framework of Velmora, over FFmpeg.
 *
 * Stands in for the closed media-graph framework that the media engine drives:
 * reference-counted objects (contexts, graphs, tables, lists, strings, logs,
 * errors, plug-ins, nodes, ports, connectors), graphs of nodes whose frames
 * travel as tables through bounded connector queues, and the node types of the
 * modules "kvo_ffmpeg05.dll", "kvo_wmf.dll", "kvo_m2tsmux.dll" and
 * "kvo_avdecoder.dll". The modules are built into this library; loading one
 * by name makes its node types available in a context. No other name loads,
 * and nothing is ever loaded from disk.
 *
 * Covers: local files only (FFmpeg's "file" protocol); video decoding with
 * exact seeking; pixel-format, size, frame-rate and audio conversion; MPEG-1,
 * MPEG-2, MPEG-4, H.264, WMV2 video; MP2, MP3, AC-3, LPCM, WMA2 audio; AVI,
 * MPEG program stream, M2TS and ASF files; two-pass video encoding.
 * Leaves out: network input, hardware codecs, subtitles.
 *
 * Ownership: every function that returns an object pointer returns a new
 * reference, which the caller gives back with jux_release. Objects passed in
 * are never taken over; a callee that keeps one adds its own reference.
 *
 * Threads: contexts are independent; different contexts (and everything made
 * from them) may be used from different threads at the same time. One
 * context and its objects are used by one thread at a time.
 */
#ifndef JUX_JUX_H
#define JUX_JUX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

typedef struct JUXObject JUXObject;
typedef struct JUXContext JUXContext;
typedef struct JUXGraph JUXGraph;
typedef struct JUXValue JUXValue;
typedef struct JUXTable JUXTable;
typedef struct JUXList JUXList;
typedef struct JUXString JUXString;
typedef struct JUXLog JUXLog;
typedef struct JUXError JUXError;
typedef struct JUXPlugin JUXPlugin;
typedef struct JUXNode JUXNode;
typedef struct JUXPort JUXPort;
typedef struct JUXPortConnector JUXPortConnector;

/* ---- objects ---------------------------------------------------------- */

/* Any object handle; null is ignored. */
void jux_addRef(void* object);
void jux_release(void* object);

/* ---- context ---------------------------------------------------------- */

/* Creates a context; 0 on success (the context is stored in *context). */
int jux_create(JUXContext** context);
/* Removes the context's plug-ins (their destroy functions run) and releases
 * the creator's reference. Objects still holding the context keep it alive. */
void jux_destroy(JUXContext* context);
/* Makes a module's node types available: "kvo_ffmpeg05.dll", "kvo_wmf.dll",
 * "kvo_m2tsmux.dll", "kvo_avdecoder.dll" (a path before the name and the
 * extension are ignored). 1 on success, also when already loaded; 0 for any
 * other name. */
int jux_loadPluginModule(JUXContext* context, const char* name);
/* The last error of the context, or null when nothing failed yet. */
JUXError* jux_getLastError(JUXContext* context);
const char* jux_errorGetMessage(JUXError* error);
/* The context's log: every error and warning, one line each. */
JUXLog* jux_getLog(JUXContext* context);
/* A snapshot of the log's text. */
JUXString* jux_logGetText(JUXLog* log);
/* UTF-8 text, valid while the string object lives. */
const char* jux_stringGetValue(JUXString* string);
/* The context of a graph, node or port; null for other objects. */
JUXContext* jux_objectGetContext(void* object);

/* ---- graph ------------------------------------------------------------ */

#define JUX_GRAPH_ENCODING 0
#define JUX_GRAPH_READER 1

JUXGraph* jux_newGraph(JUXContext* context, int kind);
/* Creates a node of a type of a loaded module, or of a plug-in of that name
 * (the plug-in's create-node function makes it). 0 for an unknown type. */
uint64_t jux_graphDirectCreateNode(JUXGraph* graph, const char* type, void* argument);
/* The same; the node runs boxed: a failure inside it is reported by the
 * graph like any other node failure and never touches the other nodes. */
uint64_t jux_graphDirectCreateNodeInBox(JUXGraph* graph, const char* type, void* argument);
/* A node with one output port named like the node whose description is the
 * table: "read" hands parameters to the port it is connected to, "write"
 * describes a stream to be written. Names may repeat; *nodeId (when not null)
 * receives the new node's id. Nonzero on success. */
int jux_graphAddNewStaticCommandNode(JUXGraph* graph, const char* kind, JUXTable* table, const char* name,
                                     uint64_t* nodeId);
/* The first node of that name, 0 when none. */
uint64_t jux_graphFindNode(JUXGraph* graph, const char* name);
/* A port of a node by name, 0 when missing. */
uint64_t jux_graphFindNodePort(JUXGraph* graph, uint64_t node, const char* name);
/* Connects an output port with an input port, given in either order. The
 * downstream side is told first, then the upstream side, which takes its
 * format from the downstream port's description. Nonzero on success; on
 * failure nothing is connected and the last error says why. */
int jux_graphCreateConnection(JUXGraph* graph, uint64_t portA, uint64_t portB);
/* Sends a command table to a node ("command" = "skiptotime",
 * "presentationtime" = seconds). Nonzero when the node took it. */
int jux_graphDoNodeCommand(JUXGraph* graph, uint64_t node, JUXTable* command);
/* One short slice of work (about one frame): every node that is not
 * finished for now works once, sources first. 0 when a node failed (see the
 * last error and the log), else 1. */
int jux_graphWork(JUXGraph* graph);
/* Nonzero when every node of the graph is finished for now. */
int jux_graphGetFinishedForNow(JUXGraph* graph);
/* Nodes, ports, connections and states as XML. */
JUXString* jux_graphToXMLString(JUXGraph* graph);
/* One entry per node ("node.<id>" = a table of its state) and the last error. */
JUXTable* jux_graphGetStatusTable(JUXGraph* graph);
int jux_graphGetNodeCount(JUXGraph* graph);
/* The node at index, null when out of range. */
JUXNode* jux_graphGetNode(JUXGraph* graph, int index);

/* ---- formats ---------------------------------------------------------- */

/* The codec names of a muxer format name ("mux.avi", "mux.mpeg1",
 * "mux.mpeg2", "mux.mpeg2.ac3", "mux.m2ts.mpeg2.lpcm", "mux.m2ts.h264.lpcm",
 * "mux.asf"). The texts are static. Nonzero if the format is known. */
int jux_formatGetCodecs(const char* format, const char** videoCodec, const char** audioCodec);

/* ---- values, tables, lists -------------------------------------------- */

/* Keys keep the order in which they were first set. Numbers convert between
 * integer, double and fraction when read. */
JUXTable* jux_newTable(JUXContext* context);
int jux_tableSetString(JUXTable* table, const char* key, const char* value);
int jux_tableSetInt(JUXTable* table, const char* key, int64_t value);
int jux_tableSetDouble(JUXTable* table, const char* key, double value);
/* whole + numerator / denominator; denominator must not be 0. */
int jux_tableSetFract(JUXTable* table, const char* key, int64_t whole, int64_t numerator,
                      int64_t denominator);
/* Stores a table or list (as value); the table adds its own reference. */
int jux_tableSet(JUXTable* table, const char* key, JUXValue* value);
/* Copies size bytes. */
int jux_tableSetData(JUXTable* table, const char* key, const void* data, size_t size);
/* Shares the bytes without copying: release(opaque) runs once when the last
 * table or node holding them lets go (on the thread that does so). Nonzero on
 * success; on failure release has already run. */
typedef void (*jux_DataReleaseFunc)(void* opaque);
int jux_tableSetSharedData(JUXTable* table, const char* key, const void* data, size_t size,
                           jux_DataReleaseFunc release, void* opaque);
int64_t jux_tableGetInt(JUXTable* table, const char* key, int64_t defaultValue);
double jux_tableGetDouble(JUXTable* table, const char* key, double defaultValue);
/* Nonzero when present; the fraction comes back as whole 0, num, den. */
int jux_tableGetFract(JUXTable* table, const char* key, int64_t* whole, int64_t* numerator,
                      int64_t* denominator);
/* The string, valid while the table holds the key; null when absent. */
const char* jux_tableGetString(JUXTable* table, const char* key);
/* A stored table or list, null when absent. */
JUXValue* jux_tableGet(JUXTable* table, const char* key);
/* Pixel or sample data: pointer and size, valid while the table lives.
 * The last two arguments are reserved (0). Nonzero when present. */
int jux_tableGetData(JUXTable* table, const char* key, const void** data, size_t* size, int reserved1,
                     int reserved2);
int jux_tableHasKey(JUXTable* table, const char* key);
JUXString* jux_tableToXMLString(JUXContext* context, JUXTable* table);

/* A table or list as value (a new reference to the same object). */
JUXValue* jux_asValue(void* tableOrList);
/* The value as table, null when it is no table. */
JUXTable* jux_asTable(JUXValue* value);
JUXList* jux_asList(JUXValue* value);

JUXList* jux_newList(JUXContext* context);
/* Appends (the list adds a reference); 0 when the list is full. */
int jux_listAdd(JUXList* list, JUXValue* value);
/* Takes the first entry out; null when empty. */
JUXValue* jux_listRemoveFirst(JUXList* list);
JUXValue* jux_listGet(JUXList* list, int index);
int jux_listGetEntryCount(JUXList* list);
/* -1 (the default) means no limit. */
void jux_listSetMaxEntryCount(JUXList* list, int maxEntries);

/* ---- plug-ins: nodes made by the program ------------------------------ */

typedef void (*jux_PluginDestroyFunc)(JUXPlugin* plugin);
typedef uint64_t (*jux_PluginCreateNodeFunc)(JUXPlugin* plugin, JUXGraph* graph, void* argument);
typedef int (*jux_NodeWorkFunc)(JUXNode* node);
typedef void (*jux_NodeDestroyFunc)(JUXNode* node);
typedef int (*jux_PortConnectFunc)(JUXPort* port, JUXPortConnector* connector);
typedef int (*jux_ConnectorWorkFunc)(JUXPortConnector* connector);

/* Registers a plug-in by name in the context; null when the name is taken. */
JUXPlugin* jux_newPlugin(JUXContext* context, const char* name);
void jux_pluginSetUserData(JUXPlugin* plugin, void* data);
void* jux_pluginGetUserData(JUXPlugin* plugin);
/* Called once, when the plug-in is removed or its context destroyed. */
void jux_pluginSetDestroyFunc(JUXPlugin* plugin, jux_PluginDestroyFunc func);
void jux_pluginSetDirectCreateNodeFunc(JUXPlugin* plugin, jux_PluginCreateNodeFunc func);
JUXPlugin* jux_findPluginWithName(JUXContext* context, const char* name);
/* Unregisters the plug-in and runs its destroy function; nonzero when it was
 * registered. */
int jux_removePlugin(JUXContext* context, JUXPlugin* plugin);

JUXNode* jux_graphAddNewNode(JUXGraph* graph, const char* name);
#define JUX_PORT_IN 0
#define JUX_PORT_OUT 1
JUXPort* jux_nodeAddNewPort(JUXNode* node, int direction, const char* name);
void jux_nodeSetUserData(JUXNode* node, void* data);
void* jux_nodeGetUserData(JUXNode* node);
/* Called once per slice while the node is not finished for now; returning 0
 * fails the slice. */
void jux_nodeSetWorkFunc(JUXNode* node, jux_NodeWorkFunc func);
/* Called when the node's graph goes away. */
void jux_nodeSetDestroyFunc(JUXNode* node, jux_NodeDestroyFunc func);
void jux_nodeSetFinishedForNow(JUXNode* node, int finished);
int jux_nodeGetFinishedForNow(JUXNode* node);
uint64_t jux_nodeGetID(JUXNode* node);
const char* jux_nodeGetName(JUXNode* node);
JUXGraph* jux_nodeGetGraph(JUXNode* node);

/* A table, or a list of tables: the formats the port takes or gives. */
void jux_portSetDescription(JUXPort* port, JUXValue* description);
JUXValue* jux_portGetDescription(JUXPort* port);
void jux_portSetUserData(JUXPort* port, void* data);
void* jux_portGetUserData(JUXPort* port);
void jux_portSetMinConnections(JUXPort* port, int count);
/* -1: no limit (the default is 1). */
void jux_portSetMaxConnections(JUXPort* port, int count);
/* Called when a connection is made; 0 refuses it. */
void jux_portSetOnConnectFunc(JUXPort* port, jux_PortConnectFunc func);
JUXNode* jux_portGetNode(JUXPort* port);
uint64_t jux_portGetID(JUXPort* port);

/* A connector is one end of a connection; both ends share the queue. */
JUXList* jux_portConnectorGetQueue(JUXPortConnector* connector);
/* The port at the other end of the connection. */
JUXPort* jux_portConnectorGetPort(JUXPortConnector* connector);
/* Called during graph work while the queue holds entries (input ends only). */
void jux_portConnectorSetWorkFunc(JUXPortConnector* connector, jux_ConnectorWorkFunc func);
void jux_portConnectorSetUserData(JUXPortConnector* connector, void* data);
void* jux_portConnectorGetUserData(JUXPortConnector* connector);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif
