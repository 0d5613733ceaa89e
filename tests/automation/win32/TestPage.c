/* The test page's objects; every one is freed with its last reference. */
#define CINTERFACE
#define COBJMACROS
#include "TestPage.h"

#include <mshtml.h>
#include <stddef.h>
#include <stdlib.h>

/* The Flash player control's interface id; the module reads the movie late-bound by name. */
static const IID kIidShockwaveFlash = {
    0xd27cdb6c, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

/* One reference count and a release function per object. */
typedef struct Counted {
  /* Plain ++ and -- change this count, with no interlocked calls, so an object's references must
     all be taken and dropped on one thread. */
  LONG refs;
  /* Receives the address of the embedded Counted, not of the whole object, so each destroy
     function first subtracts that member's offset to find the block it must free. */
  void (*destroy)(struct Counted*);
} Counted;

static ULONG Add(Counted* c) {
  return (ULONG)++c->refs;
}
static ULONG Drop(Counted* c) {
  /* The new count is kept in a local because destroy frees the memory that holds refs; reading
     c->refs for the return value after that would touch freed memory. */
  ULONG left = (ULONG)--c->refs;
  if (left == 0) c->destroy(c);
  return left;
}

/* ---- the Flash player: IDispatch with the property "Movie" ---- */
typedef struct Player {
  IDispatch iface;
  Counted counted;
  BSTR movie;
} Player;

/* Steps back from the interface pointer to the object around it. The offset comes from offsetof,
   so the function stays right if iface is moved within the struct. */
static Player* PlayerOf(IDispatch* p) {
  return (Player*)((char*)p - offsetof(Player, iface));
}
static HRESULT STDMETHODCALLTYPE PlayerQuery(IDispatch* This, REFIID iid, void** out) {
  /* The control's own interface id is answered with the plain IDispatch pointer. The table behind
     it has only the seven IDispatch slots, so a caller that gets in by this id must still go
     through GetIDsOfNames and Invoke. */
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
      IsEqualIID(iid, &kIidShockwaveFlash)) {
    *out = This;
    Add(&PlayerOf(This)->counted);
    return S_OK;
  }
  *out = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE PlayerAddRef(IDispatch* This) {
  return Add(&PlayerOf(This)->counted);
}
static ULONG STDMETHODCALLTYPE PlayerRelease(IDispatch* This) {
  return Drop(&PlayerOf(This)->counted);
}
static HRESULT STDMETHODCALLTYPE PlayerNames(IDispatch* This, REFIID riid, LPOLESTR* names,
                                             UINT count, LCID lcid, DISPID* ids) {
  (void)This, (void)riid, (void)lcid;
  /* Only a lookup of exactly one name succeeds. The comparison ignores case, so "movie" and
     "MOVIE" both give id 1, the one id that PlayerInvoke accepts. */
  if (count == 1 && lstrcmpiW(names[0], L"Movie") == 0) {
    ids[0] = 1;
    return S_OK;
  }
  ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}
static HRESULT STDMETHODCALLTYPE PlayerInvoke(IDispatch* This, DISPID id, REFIID riid, LCID lcid,
                                              WORD flags, DISPPARAMS* params, VARIANT* result,
                                              EXCEPINFO* exception, UINT* argErr) {
  (void)riid, (void)lcid, (void)params, (void)exception, (void)argErr;
  /* The flag is tested as a bit, so a caller that combines DISPATCH_METHOD and
     DISPATCH_PROPERTYGET (1 | 2 = 3) still reads the property, while a pure DISPATCH_PROPERTYPUT
     (4) is refused. */
  if (id != 1 || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
  V_VT(result) = VT_BSTR;
  /* The caller gets its own copy to free, for example with VariantClear; the player's string stays
     valid for the next read. The old content of result is overwritten without being cleared. */
  V_BSTR(result) = SysAllocString(PlayerOf(This)->movie);
  return S_OK;
}
/* This initializer goes by position, so the order must match IDispatch. The two NULLs are
   GetTypeInfoCount and GetTypeInfo, which therefore must not be called on a player. */
static IDispatchVtbl kPlayerTable = {PlayerQuery, PlayerAddRef, PlayerRelease, NULL,
                                     NULL,        PlayerNames,  PlayerInvoke};

static void DestroyPlayer(Counted* c) {
  Player* p = (Player*)((char*)c - offsetof(Player, counted));
  SysFreeString(p->movie);
  free(p);
}

/* ---- an element: IHTMLElement, and IHTMLObjectElement when it holds a player ---- */
typedef struct Element {
  /* The two interfaces are separate members with separate addresses, so a pointer to one must
     never be cast to the other; callers change between them through Query. */
  IHTMLElement element;
  IHTMLObjectElement object;
  /* One count serves both interfaces, so a reference taken through one keeps the other alive too. */
  Counted counted;
  IDispatch* player; /* null: a plain element */
} Element;

static Element* ElementOfElement(IHTMLElement* p) {
  return (Element*)((char*)p - offsetof(Element, element));
}
/* Here the offset is not zero: with 4-byte pointers, object sits 4 bytes into the struct, and a
   plain cast to Element* would read the wrong fields. */
static Element* ElementOfObject(IHTMLObjectElement* p) {
  return (Element*)((char*)p - offsetof(Element, object));
}
/* Both interfaces' QueryInterface methods end here, so IUnknown gives the same pointer whichever
   one is asked. COM clients rely on that to tell whether two pointers mean the same object. */
static HRESULT Query(Element* e, REFIID iid, void** out) {
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
      IsEqualIID(iid, &IID_IHTMLElement)) {
    *out = &e->element;
  } else if (e->player && IsEqualIID(iid, &IID_IHTMLObjectElement)) {
    *out = &e->object;
  } else {
    *out = NULL;
    return E_NOINTERFACE;
  }
  /* Reached only on success; the refused case has returned already with the count unchanged. */
  Add(&e->counted);
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE ElementQuery(IHTMLElement* This, REFIID iid, void** out) {
  return Query(ElementOfElement(This), iid, out);
}
static ULONG STDMETHODCALLTYPE ElementAddRef(IHTMLElement* This) {
  return Add(&ElementOfElement(This)->counted);
}
static ULONG STDMETHODCALLTYPE ElementRelease(IHTMLElement* This) {
  return Drop(&ElementOfElement(This)->counted);
}
static HRESULT STDMETHODCALLTYPE ObjectQuery(IHTMLObjectElement* This, REFIID iid, void** out) {
  return Query(ElementOfObject(This), iid, out);
}
static ULONG STDMETHODCALLTYPE ObjectAddRef(IHTMLObjectElement* This) {
  return Add(&ElementOfObject(This)->counted);
}
static ULONG STDMETHODCALLTYPE ObjectRelease(IHTMLObjectElement* This) {
  return Drop(&ElementOfObject(This)->counted);
}
static HRESULT STDMETHODCALLTYPE ObjectControl(IHTMLObjectElement* This, IDispatch** out) {
  IDispatch* player = ElementOfObject(This)->player;
  /* The player cannot be null here, because Query hands out the object interface only when there
     is one. The added reference belongs to the caller, and the element keeps its own. */
  IDispatch_AddRef(player);
  *out = player;
  return S_OK;
}
/* Static storage makes every slot null until FillTables sets some by name, which avoids spelling
   out these long tables in slot order. */
static IHTMLElementVtbl kElementTable;
static IHTMLObjectElementVtbl kObjectTable;

static void DestroyElement(Counted* c) {
  Element* e = (Element*)((char*)c - offsetof(Element, counted));
  /* Gives back only the element's reference; a player that a caller still holds lives on without
     its element. */
  if (e->player) IDispatch_Release(e->player);
  free(e);
}

/* ---- the element collection ---- */
typedef struct Collection {
  IHTMLElementCollection iface;
  Counted counted;
  /* An owned array of count pointers, each holding one reference to its element. */
  Element** elements;
  LONG count;
} Collection;

static Collection* CollectionOf(IHTMLElementCollection* p) {
  return (Collection*)((char*)p - offsetof(Collection, iface));
}
static HRESULT STDMETHODCALLTYPE CollectionQuery(IHTMLElementCollection* This, REFIID iid,
                                                 void** out) {
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
      IsEqualIID(iid, &IID_IHTMLElementCollection)) {
    *out = This;
    Add(&CollectionOf(This)->counted);
    return S_OK;
  }
  *out = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE CollectionAddRef(IHTMLElementCollection* This) {
  return Add(&CollectionOf(This)->counted);
}
static ULONG STDMETHODCALLTYPE CollectionRelease(IHTMLElementCollection* This) {
  return Drop(&CollectionOf(This)->counted);
}
static HRESULT STDMETHODCALLTYPE CollectionLength(IHTMLElementCollection* This, LONG* out) {
  *out = CollectionOf(This)->count;
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE CollectionItem(IHTMLElementCollection* This, VARIANT name,
                                                VARIANT index, IDispatch** out) {
  Collection* c = CollectionOf(This);
  (void)index;
  *out = NULL;
  /* The position arrives in name, and index is ignored. With count 3, the VT_I4 values 0 to 2 find
     an element; -1, 3 or a variant of another type gives S_OK with a null result, so callers must
     check the pointer as well as the code. */
  if (V_VT(&name) != VT_I4 || V_I4(&name) < 0 || V_I4(&name) >= c->count) return S_OK;
  Element* e = c->elements[V_I4(&name)];
  /* This reference is the caller's. The pointer can be returned as IDispatch because IHTMLElement
     derives from it, but the element table fills only the IUnknown slots, so the caller has to
     query for a more specific interface before doing more. */
  Add(&e->counted);
  *out = (IDispatch*)&e->element;
  return S_OK;
}
static IHTMLElementCollectionVtbl kCollectionTable;

static void DestroyCollection(Counted* counted) {
  Collection* c = (Collection*)((char*)counted - offsetof(Collection, counted));
  /* Drops rather than frees, since a caller may still hold an element it got from CollectionItem. */
  for (LONG i = 0; i < c->count; ++i) Drop(&c->elements[i]->counted);
  free(c->elements);
  free(c);
}

/* ---- the location ---- */
typedef struct Location {
  IHTMLLocation iface;
  Counted counted;
  BSTR href;
} Location;

static Location* LocationOf(IHTMLLocation* p) {
  return (Location*)((char*)p - offsetof(Location, iface));
}
static HRESULT STDMETHODCALLTYPE LocationQuery(IHTMLLocation* This, REFIID iid, void** out) {
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
      IsEqualIID(iid, &IID_IHTMLLocation)) {
    *out = This;
    Add(&LocationOf(This)->counted);
    return S_OK;
  }
  *out = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE LocationAddRef(IHTMLLocation* This) {
  return Add(&LocationOf(This)->counted);
}
static ULONG STDMETHODCALLTYPE LocationRelease(IHTMLLocation* This) {
  return Drop(&LocationOf(This)->counted);
}
/* Each call returns a new string that the caller must free; href itself belongs to the location
   until DestroyLocation. */
static HRESULT STDMETHODCALLTYPE LocationHref(IHTMLLocation* This, BSTR* out) {
  *out = SysAllocString(LocationOf(This)->href);
  return S_OK;
}
static IHTMLLocationVtbl kLocationTable;

static void DestroyLocation(Counted* c) {
  Location* l = (Location*)((char*)c - offsetof(Location, counted));
  SysFreeString(l->href);
  free(l);
}

/* ---- the document ---- */
typedef struct Document {
  IHTMLDocument2 iface;
  Counted counted;
  Collection* all;
  Location* location;
} Document;

static Document* DocumentOf(IHTMLDocument2* p) {
  return (Document*)((char*)p - offsetof(Document, iface));
}
static HRESULT STDMETHODCALLTYPE DocumentQuery(IHTMLDocument2* This, REFIID iid, void** out) {
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
      IsEqualIID(iid, &IID_IHTMLDocument) || IsEqualIID(iid, &IID_IHTMLDocument2)) {
    *out = This;
    Add(&DocumentOf(This)->counted);
    return S_OK;
  }
  *out = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE DocumentAddRef(IHTMLDocument2* This) {
  return Add(&DocumentOf(This)->counted);
}
static ULONG STDMETHODCALLTYPE DocumentRelease(IHTMLDocument2* This) {
  return Drop(&DocumentOf(This)->counted);
}
static HRESULT STDMETHODCALLTYPE DocumentAll(IHTMLDocument2* This, IHTMLElementCollection** out) {
  Collection* all = DocumentOf(This)->all;
  /* The same collection is handed out on every call, with one more reference each time for the
     caller to release. */
  Add(&all->counted);
  *out = &all->iface;
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE DocumentLocation(IHTMLDocument2* This, IHTMLLocation** out) {
  Location* location = DocumentOf(This)->location;
  Add(&location->counted);
  *out = &location->iface;
  return S_OK;
}
static IHTMLDocument2Vtbl kDocumentTable;

static void DestroyDocument(Counted* c) {
  Document* d = (Document*)((char*)c - offsetof(Document, counted));
  /* The collection and the location may outlive the document if a caller still holds them; neither
     points back to it. */
  Drop(&d->all->counted);
  Drop(&d->location->counted);
  free(d);
}

/* The tables hold only the methods the module calls; the rest stay null. */
static void FillTables(void) {
  kElementTable.QueryInterface = ElementQuery;
  kElementTable.AddRef = ElementAddRef;
  kElementTable.Release = ElementRelease;
  kObjectTable.QueryInterface = ObjectQuery;
  kObjectTable.AddRef = ObjectAddRef;
  kObjectTable.Release = ObjectRelease;
  kObjectTable.get_object = ObjectControl;
  kCollectionTable.QueryInterface = CollectionQuery;
  kCollectionTable.AddRef = CollectionAddRef;
  kCollectionTable.Release = CollectionRelease;
  kCollectionTable.get_length = CollectionLength;
  kCollectionTable.item = CollectionItem;
  kLocationTable.QueryInterface = LocationQuery;
  kLocationTable.AddRef = LocationAddRef;
  kLocationTable.Release = LocationRelease;
  kLocationTable.get_href = LocationHref;
  kDocumentTable.QueryInterface = DocumentQuery;
  kDocumentTable.AddRef = DocumentAddRef;
  kDocumentTable.Release = DocumentRelease;
  kDocumentTable.get_all = DocumentAll;
  kDocumentTable.get_location = DocumentLocation;
}

/* Makes a plain element for a null movie and an object element otherwise, even for an empty
   string. The result carries one reference, which passes to the caller. */
static Element* NewElement(const wchar_t* movie) {
  /* The zeroed block leaves player null, and that alone makes Query refuse IHTMLObjectElement. */
  Element* e = (Element*)calloc(1, sizeof(Element));
  e->element.lpVtbl = &kElementTable;
  e->object.lpVtbl = &kObjectTable;
  e->counted.refs = 1;
  e->counted.destroy = DestroyElement;
  if (movie) {
    Player* p = (Player*)calloc(1, sizeof(Player));
    p->iface.lpVtbl = &kPlayerTable;
    p->counted.refs = 1;
    p->counted.destroy = DestroyPlayer;
    p->movie = SysAllocString(movie);
    /* The player's first reference moves to the element, so there is no AddRef here;
       DestroyElement releases it. */
    e->player = &p->iface;
  }
  return e;
}

/* Builds from the leaves up, each object starting with one reference that passes to its owner. The
   count must not be negative, because slot 0 is always written; with 0, movies is not read. */
IDispatch* CreateTestPage(const wchar_t* location, const wchar_t* const* movies, int count) {
  /* Repeating this for a second page is harmless, since it stores the same function addresses
     again. */
  FillTables();
  Collection* all = (Collection*)calloc(1, sizeof(Collection));
  all->iface.lpVtbl = &kCollectionTable;
  all->counted.refs = 1;
  all->counted.destroy = DestroyCollection;
  /* Two movies give count 3: index 0 is the plain element, and indexes 1 and 2 hold movies[0] and
     movies[1]. */
  all->count = count + 1;
  all->elements = (Element**)calloc((size_t)all->count, sizeof(Element*));
  all->elements[0] = NewElement(NULL); /* a plain element before the movies */
  for (int i = 0; i < count; ++i) all->elements[i + 1] = NewElement(movies[i]);

  Location* l = (Location*)calloc(1, sizeof(Location));
  l->iface.lpVtbl = &kLocationTable;
  l->counted.refs = 1;
  l->counted.destroy = DestroyLocation;
  l->href = SysAllocString(location);

  Document* d = (Document*)calloc(1, sizeof(Document));
  d->iface.lpVtbl = &kDocumentTable;
  d->counted.refs = 1;
  d->counted.destroy = DestroyDocument;
  /* Both first references move into the document without an Add, matching the single Drop of each
     in DestroyDocument. */
  d->all = all;
  d->location = l;
  /* Releasing this one reference takes down the whole page, apart from objects the caller still
     holds. The document's own Invoke slot is null, so the caller must query for IHTMLDocument2 to
     use it. */
  return (IDispatch*)&d->iface;
}
