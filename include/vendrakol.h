/*
 * vendrakol: problem access and flash calls of a steady-state process simulator.
 *
 * Every export is a plain C symbol. Arguments are passed by pointer in the documented
 * order; a text argument is its address followed by its length (a 32-bit integer passed
 * by value). Each export returns its status in its last argument.
 *
 * Bad arguments. A text is read up to its length, its first NUL character or 1024
 * characters, whichever comes first, so a length larger than the buffer is safe only when
 * the text is NUL-terminated; a null address or a length below 1 is a blank text. An output
 * pointer may be null: that value is not returned. Texts are bytes: characters outside
 * ASCII are passed to the file system as they are. A message line that quotes a text
 * prints each of its control characters (a byte below the blank, and DEL) as '?', so that
 * every message stays one line.
 *
 * Threads. The library is single-threaded inside. Calls made from several threads at once
 * are run one after another (each export holds one process-wide lock for its whole call),
 * so each gets the answer it would get alone; which call runs first is the host's affair.
 */
#ifndef VENDRAKOL_H
#define VENDRAKOL_H

#include <stdint.h>

/* The version of the library this header belongs to. The shared library is named after the
 * major and minor numbers (SONAME libvendrakol.so.0.1): below 1.0 a minor step may change the
 * exported calls, a patch step does not. The build refuses a header whose numbers differ from
 * the project's version. */
#define VENDRAKOL_VERSION_MAJOR 0
#define VENDRAKOL_VERSION_MINOR 1
#define VENDRAKOL_VERSION_PATCH 0
#define VENDRAKOL_VERSION_STRING "0.1.0"

#if defined(__GNUC__)
#define VENDRAKOL_EXPORT __attribute__((visibility("default")))
#else
#define VENDRAKOL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------
 * Problem access
 * ------------------------------------------------------------------------------------- */

/* Opens the solved problem NAME (its path without extension; the files NAME.zn1, .zn2 and
 * .zn3 must exist; a relative path is taken from the working directory, never from DIR2)
 * with the support database and the message file in directory DIR2.
 * IOUT receives the unit number of the report listing NAME.zqw, the one file the open
 * creates; -1 when it cannot be written there (a directory the process may not write, or a
 * NAME.zqw that is no regular file: a directory, a FIFO, a device or a symbolic link, which
 * is not followed, so that a link planted there empties or creates no file elsewhere): the
 * session runs without a listing; 0 when the open is refused (IERR 1). IERR: 0 opened; 1 a
 * database file is missing (one " FILE NOT FOUND: " line per file on standard output), a
 * file of the problem, the support database or the message file does not open for reading
 * (" FILE CANNOT BE OPENED FOR READING: " and the file), or the problem or the support
 * database holds no master block: a file cut short before it, or a header that names none,
 * as a database still being written by another process has (" DATABASE HAS NO MASTER
 * BLOCK: " and the file), or a file of either ends before the records its blocks use (a file
 * cut short after the master block: " DATABASE FILE CUT SHORT: " and the file). Nothing is
 * opened then, and the process goes on; the same call once the files are whole opens the
 * problem.
 * A problem already open is closed first, also when the new one is then refused.
 * A problem or support database whose files hold what no writer of them leaves (a header or
 * free-space record of another database, another byte order or impossible values, a block
 * other than the one its pointer names, a table of impossible counts, a default method set
 * or unit factor it does not hold) is refused too, with IERR 1 and " DATABASE DAMAGED: ",
 * the fault, the routine that found it, ": " and the file whose record the open read last
 * (where the damage was read); the open writes nothing then and leaves no problem open. A
 * table or block whose stored size is more than the core store can hold (a damaged size) is
 * damage too, refused the same way by the open or by the later call
 * that reads it, as is a method, transport or special-property block that does not hold
 * the words its reader needs. A free-space record whose runs overlap each other or a block
 * of the problem's block tree (or one that the problem names by its address alone: its
 * parameter records, its correlation-set list and the sets it names) is damage found by the
 * first request that places a new block (a flash that stores its split): that call is
 * refused (VFLASH -101) with " DATABASE DAMAGED: INVALID FREE-SPACE RECORD (FINEW)", the
 * problem is dropped unwritten and its files keep their bytes; so is a block tree that names
 * one block twice (" BLOCK NAMED TWICE IN ITS TREE"), found there or by a call that gives
 * the tree's space back, before any of it goes back twice.
 * NAME: without its leading and trailing blanks (a blank-padded name of fixed length), the
 * files are looked up under the name as given (a directory "My Plants" is one), then under
 * the name without its blanks ("MY PROB" names MYPROB.zn1 where "MY PROB.zn1" is not there);
 * where neither has all three files, the one with more of them is reported missing. A blank
 * name is missing: IERR 1. A name longer than 196 characters as given and without its blanks
 * is refused: IERR 1, " FILE NAME LONGER THAN 196 CHARACTERS: " and the name.
 * DIR2: a directory of at most 250 characters, its closing separator optional; a blank
 * DIR2 names the default directory /DOZEVA/ (a backslash in NAME or DIR2 is taken as the
 * separator /). A longer DIR2 (" DIRECTORY NAME LONGER THAN 250 CHARACTERS: " and DIR2),
 * one that names no directory (" DIRECTORY NOT FOUND: ") or a directory without the support
 * database veltra.sp1 or the message file veltra.err as regular files (" FILE NOT FOUND: "
 * for each) gives IERR 1 and opens nothing. A damaged support database is refused as a
 * damaged problem is (above).
 * What a session writes: the listing NAME.zqw and, on a writable problem, the problem files.
 * A session without requests writes nothing into them. After any request PACLOS writes the
 * tables it holds back, the same bytes where nothing changed. The first request of a stream
 * stores the properties it evaluates in the stream's records: measured on the example's
 * plant (examples/access_host.cpp), one stream read changes 479 bytes of the files (223 +
 * 16 + 240, within 133 records written: 152 kB), two streams 770 and its five streams 1,849;
 * a later session that reads the same streams changes none; the files keep their sizes. So
 * a host that checksums the problem files sees them change after a session of requests
 * alone. The flash calls flash a temporary stream of the problem: its name counter moves (1
 * or 2 bytes of file 1 for a session's flashes), and a three-phase answer's record, too long
 * for its slot, is paged to a block of its own and freed again (file 1 may grow by that
 * block once; later sessions reuse it).
 * Problem files the process may only read are opened for reading: the problem is served as
 * usual (the requests and the flash calls answer as on a writable copy; what a request
 * evaluates is kept in core, or evaluated again, never written) and PACLOS writes nothing
 * back; the files are left byte for byte as they were, in a directory the process may not
 * write as well (no listing then). */
VENDRAKOL_EXPORT void PAOPEN(const char* name, int32_t name_length, const char* dir2,
                             int32_t dir2_length, int32_t* iout, int32_t* ierr);

/* Builds the identifier tables and returns the numbers of components, streams and units.
 * IERR: 0; 1 the problem is not solved (tables built) or no problem is open (before PAOPEN,
 * after PACLOS or a refused PAOPEN: the counts 0, " NO PROBLEM IS OPEN" on standard output),
 * or an index the tables are built from is damaged (" DATABASE DAMAGED: " and the fault: the
 * problem is then closed without writing anything back, the counts 0; DBMISC likewise);
 * 2 a count exceeds 300 components, 984 streams or 500 units (nothing built). May be
 * called again at any time: the tables are built anew. */
VENDRAKOL_EXPORT void PAMISC(int32_t* ncomp, int32_t* nstrm, int32_t* nunit, int32_t* ierr);

/* The solution flag of the loaded case (nonzero: solved) and the counts, in this order;
 * all zero when no problem is open. */
VENDRAKOL_EXPORT void DBMISC(int32_t* solved, int32_t* nstrm, int32_t* ncomp, int32_t* nunit);

/* Closes the problem: the databases are written back (not those opened for reading only),
 * the files kept. Nothing happens when no problem is open. Each flash call names its
 * temporary streams from a counter the problem keeps; past its largest value the names start
 * again from 1.
 * A disk that refuses a write or a close of the problem's files (a full disk, a file system
 * gone read-only), here or in any call of the session, ends no call: the call that met it
 * prints " FILE CANNOT BE WRITTEN: ", the failure and the routine, returns the status of a
 * refused call (PAOPEN IERR 1, a data request 1, VFLASH -101, VPROPS -401, UFLSH 1, their
 * outputs as on damaged files) and drops the problem without writing more; the calls after it
 * answer as with no problem open. The files may then be half written: a host keeps a copy
 * of a problem it cannot rebuild.
 * No exception leaves an exported call. A call that cannot allocate what its work needs (or
 * meets any other fault that would throw) prints " CALL REFUSED: NOT ENOUGH MEMORY IN " (or
 * " CALL REFUSED: AN UNEXPECTED FAULT IN ") and its name, returns the status of a refused call
 * as above and drops the problem without writing more.
 * A problem file removed or made unreadable after PAOPEN checked it, and before the call that
 * opens it (PAOPEN itself, or a later call for a file opened when first read), refuses that
 * call with the check's line (" FILE NOT FOUND: " or " FILE CANNOT BE OPENED FOR READING: "
 * and the file's name) and drops the problem. The lines that name a file give the whole name:
 * a line longer than 80 columns goes on in lines that begin with five blanks. */
VENDRAKOL_EXPORT void PACLOS(void);

/* ---------------------------------------------------------------------------------------
 * Data requests
 *
 * A request names a class (CLS: "COMPS", "UNIT", "Flash", "Valve", ...), an attribute
 * (ATTR: "IDS", "TYPE", "TempCalc", ...) and an identifier (ID: a unit's or stream's
 * identifier; not used by "COMPS" and by "UNIT" "IDS"). The three texts are compared
 * blank-padded and case-sensitive: "COMPS   " is "COMPS", "comps" and " COMPS" are not.
 * Identifiers hold at most 12 characters: a longer ID (before its trailing blanks) names no
 * stream or unit, even where its first 12 characters are one's.
 * Each call needs a problem opened by PAOPEN and the tables built by PAMISC (every class:
 * the components, streams and units are found through them): without an open problem it
 * returns IERR 1 and prints " NO PROBLEM IS OPEN"; after PAOPEN and before PAMISC it returns
 * IERR 1 and prints " IDENTIFIER TABLES NOT BUILT: CALL PAMISC FIRST". PAUOM1 and the flash
 * calls need only PAOPEN.
 *
 * IERR: 0 success; 1 the class, identifier or attribute is not supported, the object is of
 * another kind, the value is of another type than the call returns (" WARNING: " line), or
 * the unit's data block lacks what the attribute reads: no block (" UNIT DATA BLOCK MISSING
 * FOR " the attribute " OF " the unit), words its pointer's used length leaves out, a block
 * that ends before the places its unit's layout names, or a result sector shorter than the
 * element the attribute reads (" UNIT DATA BLOCK TOO SHORT FOR "); only the attributes that
 * read what is lacking are refused. A heating curve whose points cannot be read refuses its
 * point attributes (" CURVE POINTS MISSING FOR "), and one whose rate is missing every
 * attribute of its unit (" CURVE RATE MISSING FOR "); a stream whose method-set word names no
 * set the problem holds (a damaged record) every attribute (" PROPERTY CALCULATION ERROR FOR
 * ", the attribute, " STREAM ", the stream). A request whose reading meets damage in what
 * the problem's files hold (a stream's or unit's record whose stored pointer leads past its
 * file or to another block) delivers nothing and closes the problem without writing anything
 * back (" DATABASE DAMAGED: ", the fault and the routine that found it); the calls after it
 * answer as with no problem open, and PAOPEN may open the problem again. No other positive
 * status is returned; -1 success with a warning. Messages are lines on standard output, each beginning with a
 * blank. A stored value that is missing comes back as 0.0 or 0.
 *
 * A value no such quantity can have comes back as 0.0 or 0 with status -1 and the line
 * " WARNING: IMPLAUSIBLE VALUE OF " the attribute " FOR " the identifier " RETURNED AS
 * ZERO": a real outside the range of its unit class (every class has one, in every unit
 * set), a count (an attribute named "Num...", or counting tubes, baffles, strips, passes or
 * shells) below 0 or beyond what the unit's data block can hold (a million for the things
 * counted), a stream property evaluated from a stored temperature, pressure or
 * composition that is itself refused, and a property the stream's method set evaluates for
 * a phase the stream holds (a density, Z, entropy, Cv or transport property) where the set
 * names an enthalpy, vapour-density or entropy method code the library does not know, or a
 * property method that cannot run (a block without its words for the components, see UFLSH,
 * or a user-added method without its routine): such a set evaluates nothing, so every value
 * evaluated from the stream's phases (densities, Z, entropies, Cv, transport properties,
 * molecular weights, gravities, vapour pressures, the standard liquid volume) is returned as
 * 0.0 with status -1 and the line, and its stored values as ever.
 *
 * The value array (CVAL, IVAL, RVAL) must hold every value the attribute returns: COUNT on
 * entry is no limit (a COUNT of 1 for "COMPS" "IDS" still receives NCOMP values), and it
 * is left as passed only when the class is unknown. The number is known from the problem
 * (its components, units, feeds ...; the count column of docs/attributes.md), at most
 * 20000. A null array receives nothing; COUNT and the other outputs are still returned.
 * An attribute a class does not know is refused with " ATTRIBUTE NOT SUPPORTED: "; asked
 * through PADATC or PADATI, some classes ("COMPS", "STREAM") follow that line with a type
 * warning (" WARNING: COMPS        Colour               NOT CHARACTER TYPE"); the status is
 * 1 either way.
 *
 * Every class and attribute, with the call that returns it, its count, its unit-class code
 * and what a missing value gives, is listed in docs/attributes.md, which the tool
 * tools/attribute_reference writes from the readers themselves.
 * ------------------------------------------------------------------------------------- */

/* Texts. CLS, ATTR, ID in. CVAL out: an array of texts of CVAL_LENGTH characters each,
 * element k at characters (k-1)*CVAL_LENGTH; each value is cut or blank-padded to that
 * length. ELEN out: the attribute's own element length (12 identifiers, 16 names, 40
 * texts). A CVAL_LENGTH below 1 receives nothing, as a null CVAL. COUNT out: the number
 * of values. IERR out: the status. */
VENDRAKOL_EXPORT void PADATC(const char* cls, int32_t cls_length, const char* attr,
                             int32_t attr_length, const char* id, int32_t id_length,
                             char* cval, int32_t cval_length, int32_t* elen, int32_t* count,
                             int32_t* ierr);

/* Integers. CLS, ATTR, ID in. IVAL out: COUNT integers. COUNT out: the number of values.
 * IERR out: the status. */
VENDRAKOL_EXPORT void PADATI(const char* cls, int32_t cls_length, const char* attr,
                             int32_t attr_length, const char* id, int32_t id_length,
                             int32_t* ival, int32_t* count, int32_t* ierr);

/* Reals, single precision. CLS, ATTR, ID in. RVAL out: COUNT reals (at most 20000; a
 * larger COUNT prints " AMOUNT OF DATA FOUND IS TOO LARGE FOR STORAGE. ..." and delivers
 * the first 20000). COUNT out: the number of values found. IUNSET in/out: the unit set
 * of the values, 1 to 7 (1 the internal units: K, kPa); any other value (0 included) is
 * made 5 and returned; a null address is taken as 5. IUCLS out: the unit-class code of
 * the values, for PAUOM1 (see Unit classes below): 0 none, 1 to 50 a class, 100000 + c
 * class c per mole, -1 class 24 per class 17, -2 the reciprocal of class 8, 1000000 u + c
 * class c in unit code u whatever the set (the specific and API gravities). IERR out: the
 * status. */
VENDRAKOL_EXPORT void PADATR(const char* cls, int32_t cls_length, const char* attr,
                             int32_t attr_length, const char* id, int32_t id_length,
                             float* rval, int32_t* count, int32_t* iunset, int32_t* iucls,
                             int32_t* ierr);

/* The printable label of a unit class. ICODE in: a unit-class code as PADATR returns it in
 * IUCLS (a null address: 0). ISET in: the unit set, 0 the problem's current set, 1 to 7 a
 * named set, 10 to 474 a unit code taken as a set (a null address: 0); a code of 1000000 u + c
 * is labelled with unit code u's label whatever ISET is. ISTAT out: 1 for ICODE 0, for an
 * unknown code (one that is not 0, -1, -2 or a class 1-50 plus 1000 times a modifier 0-999,
 * with or without 1000000 times a unit code from 10 to 474) or set, for a class whose label
 * comes
 * back blank (a damaged label table), and with no problem open, each with a blank label
 * (damage met while the label is read closes the problem as a data request does); else 0.
 * LABEL out: min(30, LABEL_LENGTH) characters of the label, blank-padded; nothing beyond
 * them is written. */
VENDRAKOL_EXPORT void PAUOM1(const int32_t* icode, const int32_t* iset, int32_t* istat,
                             char* label, int32_t label_length);

/* Unit classes. Every real a call takes or returns belongs to a unit class, converted
 * between the unit sets by the problem's unit table. The code of class c (1 to 50) is c;
 * 100000 + c is the same class per mole: the same conversion, with the molar basis in the
 * label. A code below is what a host passes to PAUOM1 as ICODE for the label; the labels
 * are those of the shipped unit table (a problem's own table may differ) in set 1 (the
 * internal units), set 4 (the flash calls') and set 5 (the stream vectors'):
 *
 *   code   | quantity                              | set 1       | set 4       | set 5
 *   1      | temperature                           | K           | K           | F
 *   4      | pressure                              | KPA         | KPA         | PSIA
 *   16     | liquid volume                         | M3          | M3          | GAL
 *   17     | vapour volume                         | M3          | M3          | FT3
 *   26     | enthalpy flow                         | KJ/HR       | KW          | MM BTU/HR
 *   31     | molar rate                            | KG-MOL/HR   | KG-MOL/HR   | LB-MOL/HR
 *   35     | thermal conductivity                  | W/M-K       | W/M-K       | BTU/HR-FT-F
 *   40     | viscosity                             | PA-S        | PA-S        | CP
 *   42     | surface tension                       | N/M         | N/M         | DYNE/CM
 *   100028 | molar enthalpy                        | KJ/KG-MOL   | KJ/KG-MOL   | BTU/LB-MOL
 *   100029 | molar entropy                         | KJ/KG-MOL-K | KJ/KG-MOL-K | BTU/LB-MOL-F
 *   100030 | molar heat capacity                   | KJ/KG-MOL-K | KJ/KG-MOL-K | BTU/LB-MOL-F
 *
 * Code 28 alone is labelled "KJ/KG" in set 1: the class converts as per mole, but that label
 * names the mass basis. A value whose unit is its own in every set comes under
 * 1000000 u + c, class c in unit code u: the specific gravities 58000021 ("SP GR 60/60F")
 * and the API gravities 59000021 ("API") of the shipped table. Every other real comes in the
 * set asked, the Reid vapour pressure included (kPa in set 1, psia in set 5).
 * Sets 2, 3, 6 and 7 have labels of their own (the shipped table: temperature F, C, C, F;
 * pressure PSIA, KG/CM2, BAR, PSIG, a gauge pressure): take every label from PAUOM1.
 * Worked example: VFLASH returns ENTHV at 1000 times its set-1 value of
 * code 100028. PAUOM1 with ICODE 100028 and ISET 1 answers "KJ/KG-MOL", so ENTHV / 1000 is
 * in KJ/KG-MOL (and ENTHV itself in J/kmol); an ENTHV of 5333807 is 5333.807 KJ/KG-MOL. */

/* ---------------------------------------------------------------------------------------
 * Flash and property calls
 *
 * Each call needs a problem opened by PAOPEN. The caller names a stream of the problem (ID:
 * its identifier of at most 12 characters, compared blank-padded: a longer one names no
 * stream, even where its first 12 characters are one's); the flash runs on a temporary
 * stream in that stream's method set, and the problem's streams are left as they were.
 *
 * Damaged files. A call whose reading meets damage in what the problem's files hold (the
 * named stream's record whose stored pointer leads past its file or to another block) fails:
 * VFLASH -101, VPROPS -401, UFLSH 1, every output 0.0. It prints " DATABASE DAMAGED: ", the
 * fault and the routine that found it, and closes the problem without writing anything back,
 * as a data request does: the calls after it answer as with no problem open.
 *
 * Refusals. Every call of VFLASH, VPROPS and UFLSH that returns a status other than 0 prints
 * at least one line on standard output saying why (a blank, then the reason in capitals):
 * the refusing routine's own line where it has one (" NO PROBLEM IS OPEN", " DATABASE
 * DAMAGED: ", a method set refused ...), else a line of the status (" NCOMP 7 IS NOT THE
 * PROBLEM'S COMPONENT COUNT 10 (AT MOST 200), OR AN ARRAY IS NULL: THE FLASH IS REFUSED",
 * " FLASH TYPE 13 IS NOT 1 TO 12: THE FLASH IS REFUSED", " THE FLASH FAILED WITH STATUS
 * -105" ...).
 *
 * Unit sets. The caller's values are in unit set 4 of the problem's unit table, pressure
 * (code 4), molar enthalpy (code 100028) and molar entropy (code 100029) at 1000 times
 * their set-4 value (with the shipped set 4: K, Pa, J/kmol, J/(kmol K)); the phase
 * enthalpies, entropies and heat capacity come back at 1000 times their value in set 1, the
 * internal units (J/kmol, J/(kmol K)), the volume flows in set 1 and the transport
 * properties in set 4. Stream vectors (UFLSH) are in set 5. The labels: PAUOM1 with the
 * code and the set (Unit classes above).
 *
 * Arrays. NCOMP must be the problem's component count (PAMISC), at most 200; every
 * composition array holds NCOMP values. A null output address receives nothing. A null
 * input address is a value not given: VFLASH refuses a real input it reads from one (a fixed
 * or a start input, -101) and reads an integer input as 0 (IFTYPE -102, NCOMP -4); VPROPS
 * reads TEMPIN and PRESIN as 0.0, which its flash refuses (-401), and IPHASE as 0 (-23).
 * An output array must not be an input array (COMPV the array passed as COMPIN, VAP the
 * FEED vector): the outputs are cleared before the inputs are read, so such a call finds
 * no composition or no feed rate (VFLASH -1, UFLSH 3).
 * ------------------------------------------------------------------------------------- */

/* The stream vector of UFLSH: 10 header words, then one molar amount per component of the
 * problem (10 + NCOMP single-precision words), unit set 5. Word 1 total molar rate (code
 * 31); 2 temperature (code 1); 3 pressure (code 4); 4 total enthalpy, rate times molar
 * enthalpy, at 1000 times its set-5 value of code 26; 5 liquid fraction and 6 water
 * fraction of the phase (out: vapour 0 and 0, liquid 1 and 0, free water 1 and 1, second
 * liquid 0 and 1); 7 compressibility factor of the phase (out; 0 for free water): each
 * phase's own, from its amounts at its T and P, as VPROPS gives it (in a set that decants free
 * water the vapour's and the hydrocarbon liquid's with their water); 8-10
 * reserved (0 out); 11 on the component amounts, in the unit of word 1. */

/* Flashes the stream vector FEED on a temporary stream of the open problem in the current
 * method set (the one the last VFLASH or VPROPS made current; the default set at first; a
 * call of either refused for its arguments before any flash makes none current).
 * FEED in: words 1-4 and the amounts (words 5-10 are not read); its rate must be above 0.
 * The amounts give the composition: the flash scales them to the rate of word 1.
 * VAP, LIQ, WAT out: the vapour, the liquid and the free water (after a liquid-liquid
 * split: liquid 1 in LIQ, liquid 2 in WAT), each a stream vector; every word 0.0 unless
 * IERR is 0. KVEC out: NCOMP K-values, vapour over liquid mole fraction (one beyond single
 * precision, a trace the liquid holds below 1e-38 of the vapour's share, is the largest
 * single-precision value, 3.4e38). IFTYPE in: 1 T and P given; 2 T and H; 3 P and H; 4 dew
 * point at T; 5 dew point at P; 6 bubble point at T; 7 bubble point at P; 8 T and S; 9 P and S (S the molar entropy the last VFLASH of type 8
 * or 9 of the open problem stored, set 5, code 100029, to the precision VFLASH was given it,
 * taken as it is at any feed rate and never changed by UFLSH); 10 water dew point at T; 11 water dew point at P. Types 2, 3, 8 and 9
 * refine the P or T their search found with type-1 flashes until the enthalpy (entropy) meets
 * the value asked for, and answer with the type-1 flash at that state only where its enthalpy
 * (entropy) meets the value to 1e-5 of the larger of the value and 50 K (1 K) of the gas
 * constant's heat capacity, else the flash fails (-101, with a line). A feed of one
 * component (every other amount 0) whose enthalpy (entropy) lies between its saturated
 * liquid's and vapour's at the P (T) given changes phase there: it is answered with both
 * phases at its saturation, where their Gibbs energies agree (found between the set's own
 * bubble and dew points), the vapour's fraction by the lever rule; no type-1 flash gives that
 * state, and no refinement follows. Types 3 and 9 answer
 * with their search's own state, or stop refining, where the residual over the phases' heat
 * capacity puts the T and the fractions of one or two phases within 5e-8 of the state that
 * meets the value (the T nearer where its word steps by more than 1e-7 of it, as the degrees
 * Fahrenheit of the shipped set 5 do below 113 K and above 2531 K; the T within 1e-10 with
 * more phases or two liquids), so that the T returned, a single-precision word, lies within
 * 1e-7 of the state whose enthalpy (entropy) is the value as given, to its full precision
 * (below 85 K, where half the word's step of 1.7e-5 K is itself over 1e-7 of T, it is the word
 * nearest that state). A value copied from an answer is made of its phases' single-precision
 * words, each phase's fraction and its value times that fraction, each rounded by up to half
 * its last place, and names a state up to that rounding over the slope of the value with T from
 * the answer's own: 2e-7 of T for the sour gas with 30 % water as two liquids at 230 K,
 * 12,000 kPa, 2.75e-7 for an acid gas of 99 % vapour at 285 K, 1500 kPa. The state comes back
 * within 1e-5 of the one that meets it exactly, as that of type 12 does (the single precision
 * of the words aside: in a narrow two-phase band the T or P rounded to single precision can
 * move the phase fractions by a few 1e-6). Where the search of types 3 and 9 fails, the
 * temperature is bracketed and bisected on type-1 flashes; a trial there that the route refuses
 * (a second liquid the set cannot report) does not end it: the bracket goes on beside the
 * refused region, and only a value that lies inside that region fails (-110). The type-3
 * trials of a type-12 search are judged by their vapour fraction alone: each is the state its
 * search found, not refined onto the trial's enthalpy (type 12 meets VFRAC to TOL). A type-12
 * trial refused between trials on either side of VFRAC does not end the search either: each
 * side of it is bisected towards the refused enthalpies, and where the fraction turns back
 * towards VFRAC between a side's trials (it need not be monotone in the enthalpy beside a
 * refused region) the search looks there too; -110 only where no state it found beside the
 * refused enthalpies has the fraction. A limit (HMIN or HMAX) whose own flash fails, as where
 * the host took it from another route's flash at a state this route refuses, is replaced by
 * the answered trial nearest it towards the other limit (bisected for); -1010 where the search
 * from there finds no state with the fraction. With IESTI 0, where the search between the
 * estimated limits, or the stand-in for a bubble or dew point without an answer, finds no
 * state with the fraction (-1010, -1030, -110, -151, -251), and where the bubble and the dew
 * point both fail so (a wet feed whose states below some temperature hold a second liquid the
 * set cannot report), the type-1 flashes at PRESIN are
 * scanned out from TEMPIN (1 K steps to 64 K, then 2 K and 4 K steps to 256 K) for
 * neighbouring temperatures whose fractions lie on either side of VFRAC, and the search runs
 * again between their enthalpies, the nearest pair first (at most six); beside a refused flash
 * the temperatures towards it are bisected for the answered state nearest it, whose fraction
 * may already lie across VFRAC. The status stands where none answers, but is -110 where the
 * fraction lies among states the route refuses for a second liquid (the flash at TEMPIN is so
 * refused, or the fractions came closer to VFRAC towards such a refusal). Near a critical point the fraction is not monotone in the temperature
 * (it turns back towards 1 in the retrograde band): the temperature returned is one that meets
 * VFRAC to TOL, the nearest TEMPIN that the scan finds, not always the only one. A trial that
 * holds a phase below 1e-6 of the feed is not returned as it is: where the rest is one
 * phase, the dew point (a trace of liquid or water) or bubble point (a trace of vapour) beside
 * it is, its trace incipient and not returned, where that meets VFRAC to TOL; else the type-1
 * flash at its T and P, where that does (else -1030; on a checked route that flash can itself
 * show a phase below 1e-6). A dew point is the first liquid to form, water's in a wet gas where
 * water condenses first. A water
 * dew point, or a dew point in a set that decants free water, that the search from the
 * feed's T and P does not find is searched again as a water dew point from where a gas holding
 * the feed's water share (then two and four times it) meets water's vapour pressure; a dew
 * point of a feed with water in a set that keeps the water in its liquid is searched again
 * from the same starts by flashes at fixed T and P, which see a water-rich liquid that forms
 * before the hydrocarbon's. A water dew point has gas: a search that ends with none (a liquid
 * that holds the whole feed, saturated with water) has failed. Which rule each type follows:
 * types 4-7 find the point where the method set's own equilibrium (its type-1 flash) meets
 * the saturation condition (on a route whose answers are checked, below, a bubble point of a
 * set whose K-values are its equation's and that decants no free water is carried on to where
 * the incipient vapour's tangent-plane distance from the liquid, or from the two liquids, is
 * zero, to 1e-12 of the T or P; its phases are the liquids there; a dew point likewise, where
 * the incipient liquid's tangent-plane distance from the gas is zero, its phase the gas there,
 * unless its search left two liquids); types 10 and 11 return the set's own water dew point: where its
 * type-1 flashes see a water-rich phase (free water, or a liquid that is mostly water) form
 * beside the gas, narrowed between a type-1 flash without it and one with it to 1e-8 of the T
 * or P found; in a set whose K-values are its equation's, carried on to where the phase is
 * incipient (the type-1 flash shows a phase only once it holds 1e-6 of the feed): where the
 * gas's tangent-plane test towards a water-rich liquid turns, as types 4 and 5 find a dew
 * point, to 1e-11 of the T or P. A dew point (types 4, 5) whose incipient phase is that
 * water-rich phase (type-1 flashes 0.1 % to one side show it, to the other gas alone) lies on
 * the same boundary, the T or P of types 10 and 11 (in a set that keeps water in its liquid,
 * with the K-values of its search's incipient liquid; where the flash on the boundary is one
 * phase without K-values of its own, as the Gibbs flash of switch 45 is, with those of the
 * incipient water-rich liquid by the set's equation). In a set that decants free water these
 * four types find the first phase to form from the gas, from any start: a point whose dry side
 * holds free water or a liquid beside the gas (a gas that drops free water, then a liquid that
 * takes it up, then free water anew) is moved to where the gas alone first drops free water,
 * found by type-1 flashes stepped outward from it (the point stands where the gas first forms a
 * hydrocarbon liquid); on a checked route a dense gas its type-1 flashes name a liquid is the
 * gas to these searches. The phases are those of the flash on the dry side. Their
 * search starts where water's vapour pressure (the set's water correlation) equals its
 * partial pressure in the gas, then from the ideal water dew points of the starts above,
 * then by type-1 flashes outward from the ideal water dew point of the feed's water share;
 * where the flash at the incipient point gives no answer, the narrowed point answers; a
 * split of the type-1
 * flash whose Gibbs energy lies above the unsplit feed's (by the set's equation, where its
 * K-values are that equation's) shows no water-rich phase. Water forms no liquid at or
 * above its critical temperature (the set's water component's, else 647.096 K): a type 10
 * at or above it, a type 11 found there, and a type 11 whose feed's water share alone would
 * condense only there and which the type-1 flashes from just below it find nowhere, are
 * status 7. Where the type-1 flashes show no water-rich phase
 * forming from the gas (a gas whose water goes into a hydrocarbon liquid that forms first, a
 * liquid holding the whole feed, a feed near water's critical point), status 8. Every dew,
 * bubble and water dew point is checked by type-1 flashes 0.1 % to either side of the T or P found
 * (nearer, down to 1e-5, where the incipient phase is a large share 0.1 % beside a narrow-boiling
 * fluid's point; further, up to 1 %, where a point carried onto the equation's boundary, below, has
 * the one phase 0.1 % to both sides, as near a cricondenbar, where a route's flash can show the
 * incipient phase only some 2e-3 beyond it): the incipient phase (the liquid of a dew point; the
 * vapour of a bubble point; the water-rich liquid or free water of a water dew point, with gas on
 * both sides) on one side only, as a small share, and the phases on the two sides differing by that
 * phase alone, so that the feed is one phase on one side and two on the other (free water or a
 * second liquid that lies beside it on both sides aside;
 * where the liquid alone beside a bubble point comes back in the vapour's words, as a phase
 * the equation's phase identification calls a vapour, the two sides' phases are told apart
 * by their compositions, and the type-1 flash at the point itself holds no more than 1e-4 of
 * the feed as vapour); and on a route whose answers are checked (below) the type-1 flash at
 * every dew or bubble point itself holds no more than 1e-4 of the feed in the incipient phase
 * (as vapour at a bubble point, as liquid at a dew point, free water beside the gas on both
 * sides aside), so that the point lies on the boundary, not inside the two-phase region
 * beside it, where near a mixture's critical point the flashes 0.1 % to either side still
 * differ by the incipient phase alone (a point refused so prints " THE SATURATION POINT FOUND
 * LIES INSIDE THE TWO-PHASE REGION: ITS OWN FIXED-STATE FLASH HOLDS ", the share, " OF THE FEED
 * IN THE INCIPIENT PHASE (AT MOST 1.000E-04 ON THE BOUNDARY): THE FLASH IS REFUSED" where the
 * search fails, status 1, VFLASH -101). Such a point is carried onto the equation's boundary
 * where the set allows (above), and a point so carried stands on that boundary whatever its
 * own flash shows;
 * else the flash failed (a feed with no such point there, a search that stopped inside the
 * two-phase region or in the one-phase region beyond every saturation point). Beside a dew
 * point (types 4, 5) the feed's own fluid is the gas whatever a route's flash calls it (near
 * its pseudo-critical state a route may call a dense gas one liquid, or the gas and the water
 * it drops two liquids): a single phase without free water is the gas, reported in the V words,
 * and of two liquids the lighter is the gas beside the other where that other is water-rich
 * (more than half water; on a checked route of a set whose K-values are its equation's and
 * that decants no free water, two liquids its flash names otherwise are a liquid and a second
 * liquid forming from it). On such
 * a route a dew or bubble point stands only where the naming rule of a pair (below) names the
 * feed's phase and its incipient phase, formed from KVEC, as the point's kind has them: at a
 * dew point the gas the vapour beside its first liquid, at a bubble point the incipient phase
 * the vapour (an incipient water-rich liquid aside, whose gas is the gas however dense; a bubble
 * point of two liquids has three phases there, its vapour the lightest by their rule). A
 * dense gas that the single-phase rule names a liquid alone beyond its dew point is the vapour
 * of the pair that meets there, as the route's flash names it just inside: its dew point stands,
 * all gas. A boundary where the rule names both liquids is where a second liquid forms from a
 * liquid, no dew or bubble point: refused as the start rule below says.
 * IERR out: 0 flashed; 1 the flash failed (also for a component amount that is negative or
 * not a finite number, a temperature or pressure word that is not finite, a temperature
 * (types 1, 2, 4, 6, 8, 10) outside 1-3000 K or pressure (types 1, 3, 5, 7, 9, 11) outside
 * 1e-4 to 1e10 kPa, an enthalpy word of types 2 and 3 that is not finite, types 10 and 11
 * for a feed without water or in a method set without a water component, a method set whose
 * problem lacks its ideal-gas enthalpy correlations, or the vapour pressures its K-values
 * start from, or one without a vapour-liquid K-value method (its slot 1 missing, or a code
 * of 0 or below, as a damaged set block leaves it) or without the parameter block of its
 * equation-of-state K-value method, or one whose cubic equation of state (101, 102, 108,
 * 109, 111, 112, 114, 116, 117, 121, 122, 124, 502) in slot 1, 2, 6, 7, 9, 10 or 11 has no
 * block holding the equation's words for the problem's components (none, another method's,
 * one for fewer components; the call prints " METHOD CODE ", the code, " OF METHOD SLOT ",
 * the slot and " HAS NO PARAMETER BLOCK OF ITS EQUATION FOR THE COMPONENTS: THE METHOD SET
 * IS REFUSED"), or whose correlation or chart K-value method (103-105,
 * 118-120) has no block of its kind for the problem's components (one class code per
 * component that the method's tables know, and its arrays: 7 per component, 8 for method
 * 120 in a problem with a water component, 4 for the chart; the call prints " THE PARAMETER
 * BLOCK OF K-VALUE METHOD ", the code, " DOES NOT SERVE THE COMPONENTS: THE METHOD SET IS
 * REFUSED"), or whose vapour-liquid or liquid-liquid K-value method reads a block that does
 * not hold its words for the problem's components (none, another method's, one for fewer
 * components): the density kernels 110, 204 and 125-128, the group equation 113 (whose group
 * counts must lie within its block), the sour-water and electrolyte codes 503 and 510-512, or an
 * activity model at the activity digit (401, 403-407, 409-415, 501, 513, 514) whose block lacks
 * its parameters, control words or cached terms, or, beside an activity K-value method, whose
 * vapour slot (17) names a method other than the ideal vapour (107) over a block without its
 * words (the density kernels, 204's of its kind and the hard chain's parameters molecules can
 * have as above, the virial and association methods 115, 123 and 210, a cubic equation's)
 * (the call prints " METHOD CODE ", the code,
 * " OF METHOD SLOT ", the slot and " HAS NO PARAMETER BLOCK FOR ITS FUGACITY ROUTE: THE METHOD
 * SET IS REFUSED"), or one with a user-added method (901-915)
 * whose routine is only the linked placeholder (UKHS6 to UKHS15) or a K-value or
 * liquid-liquid method that has no fugacity route at its option digit (an activity model
 * whose option word does not ask for the activity route, an equation's K-values whose option
 * word does), or an enthalpy, vapour-density or
 * entropy method code the library does not know (the call prints " METHOD CODE ", the code,
 * " OF METHOD SLOT ", the slot and " IS NOT KNOWN: THE METHOD SET IS REFUSED"; VFLASH -101 and
 * VPROPS -401 likewise; the slots of a method set: 1 its vapour-liquid K-value method, 2 its
 * liquid-liquid K-value method (none in a set that reports one liquid), 6 and 7 the liquid and
 * vapour enthalpy, 8 and 9 the liquid and vapour density, 10 and 11 the liquid and vapour entropy,
 * 12 to 16 the liquid and vapour viscosity, the liquid and vapour thermal conductivity and the
 * surface tension; the line names 6, 7, 9, 10 or 11),
 * or one whose enthalpy, density, entropy or transport method in slot 6 to 15 reads a block
 * that does not hold its words for the problem's components (none, another method's, one for
 * fewer components: the corresponding-states 203, 204, 211-214, BWR 110, virial 115 and 123,
 * hard-chain 125-128, correlation-family 201, 215-218, correlation enthalpy 202, electrolyte
 * 511, group 113 and sour 503, 510, 512 methods, a cubic equation's liquid density, Rackett
 * 302 and 305 and COSTALD 303; an entropy slot only at its option digit 3; the
 * corresponding-states viscosities and thermal conductivities 6 and 7 in slots 12 to 15,
 * whose block must hold 14 arrays of the phase's components and each component's critical
 * density, temperature, compressibility and molar mass above 0; a block of another kind long
 * enough for the method's reads is refused by what only the method's own kind holds: a
 * corresponding-states block, also of K-value method 204 in slot 1 or 2, holds both fluids'
 * beta and gamma above 0 and each component's critical temperature (2-5000 K), pressure
 * (10-1e6 kPa) and acentric factor (-1 to 3) in its rule's columns; a Rackett or COSTALD block
 * its components' critical temperatures and pressures in those ranges and their ZRA (0-1),
 * omega_SRK (-1 to 3) and volumes (0-20 m3/kmol) each 0 or in range, a COSTALD component
 * without V* no omega_SRK; a cubic block, in any slot that reads one, (u1, u2) of the van
 * der Waals, Soave-Redlich-Kwong or Peng-Robinson equation and each component's sqrt(a_c)
 * and covolume above 0 and critical temperature in range; a BWR (110) block, in
 * any slot, also as the K-values or the vapour of slot 17, each component's B0, b and a
 * above 0 and a/(R b) from 1 K to 15,000 K; the vapour methods' blocks (210 in slot 17, 115
 * and 123 in slot 17 and the vapour slots) critical constants in range (210, 115), critical
 * volumes above 0 (210), dipoles, radii of gyration and association parameters not below 0
 * (210, 115), each pair without a dimer (A, B 0) or with A below 0 and B not below 0
 * (123)), or whose
 * hard-chain method (125-128) in slot 1, 2 or 6 to 11 has a block without parameters
 * molecules can have (each component's own energy and size and its segment number above 0,
 * kappa not below 0, every word finite); the call prints " METHOD CODE ", the code, " OF
 * METHOD SLOT ", the slot and " HAS NO PARAMETER BLOCK FOR THE COMPONENTS: THE METHOD SET IS
 * REFUSED"; VFLASH -101 and VPROPS -401 likewise),
 * or a component of the feed whose critical temperature, critical pressure,
 * acentric factor or molecular weight no substance has (Tc outside 3-1e5 K, Pc outside
 * 1-1e8 kPa, omega outside -1 to 5, MW below 0.5), or whose sqrt(a), covolume, alpha slope
 * or critical temperature in the cubic equation's parameter block of the set's K-values is
 * no such value: nothing is flashed; or phases whose amounts do not balance the feed (each
 * component to 1.1e-6 of the feed rate: the flash's 1e-6 and single-precision rounding), a
 * phase whose molar enthalpy exceeds 1e9 J/kg times its molar mass or whose compressibility
 * factor exceeds 1 + P M / (5 kg/m3 R T), or a result beyond single precision); 2 IFTYPE
 * outside 1-11; 3 no feed rate (or an infinite one); 4 no problem is open; 5 a vector
 * address is null; 6 type 8 or 9 with no
 * entropy stored by a VFLASH of type 8 or 9 since the problem was opened (each PAOPEN
 * clears it); 7 types 10 and 11: no water dew
 * point at or above water's critical temperature (above); 8 types 10 and 11: the type-1
 * flashes show no water-rich phase forming from the gas (above); 9 a set that decants free
 * water, any type: the vapour or the hydrocarbon liquid found holds water at a partial
 * pressure (its water mole fraction times P) of half water's critical pressure (11,032 kPa)
 * or more, where the free-water model, which takes that water as an ideal partner of the
 * hydrocarbons, no longer describes it (near water's critical point its enthalpy falls as
 * the temperature rises): refused, every output 0.0; 10 a second liquid the set cannot
 * represent: the answer at the flash's T and P was refused because its stable state holds a
 * second liquid and the method set names no liquid-liquid K-values to report it with (the
 * answer check of switches 41 and 45; a set with liquid-liquid K-values reports both
 * liquids). A dew or bubble point that
 * ends at the trivial solution (every K-value 1: the search started beyond the reach of
 * the phase boundary) is a failed flash, status 1, except for a feed of one component (every
 * other amount exactly 0, and no free water the set decants from it): its dew and bubble point
 * are one state, its vapour pressure, the incipient phase the feed itself on the other root
 * (K 1), found where the route's type-1 flashes turn from liquid to vapour and, in a set whose
 * K-values are its equation's, where the liquid and vapour roots have one fugacity (to 1e-13
 * of the T or P); at or above the component's critical temperature (types 4, 6) or pressure
 * (types 5, 7) there is none: status 1, with " THE FEED IS ONE COMPONENT AT OR ABOVE ITS
 * CRITICAL TEMPERATURE" (or "PRESSURE") ": IT HAS NO DEW OR BUBBLE POINT THERE (STATUS -101)".
 * KVEC gives what the phase vectors do not at a dew or bubble point: the incipient phase,
 * whose rate is 0. Its mole fractions are y(i) / KVEC(i) at a dew point and KVEC(i) x(i) at
 * a bubble point (then normalised), y and x the amounts of VAP and LIQ over their rate. */
VENDRAKOL_EXPORT void UFLSH(const float* feed, float* vap, float* liq, float* wat,
                            float* kvec, const int32_t* iftype, int32_t* ierr);

/* Flashes a composition in the method set of the stream STRMID.
 * IDEBUG in: 1 or more writes the listing "VFlash.txt" in the working directory.
 * STRMID in: a stream identifier (text and length).
 * TEMPIN in: temperature, set 4 (types 1, 2, 4, 6, 8, 10).
 * PRESIN in: pressure, 1000 times set 4 (types 1, 3, 5, 7, 9, 11, 12).
 * VFRAC in: type 12, the vapour fraction to find.
 * ENTHIN in: types 2 and 3, molar enthalpy, 1000 times set 4 of code 100028.
 * ENTRIN in: types 8 and 9, molar entropy, 1000 times set 4 of code 100029.
 * COMPIN in/out: NCOMP amounts or fractions, normalised to fractions in place.
 * IFTYPE in: the flash type, 1-11 as for UFLSH, 12 the vapour fraction VFRAC at PRESIN.
 * NCOMP in: the problem's component count.
 * IESTI in: type 12, 0 finds the enthalpy limits by bubble- and dew-point flashes (where the
 * bubble point is refused for a second liquid the set cannot report, as for a wet feed, the
 * lower limit is a type-1 flash below the dew point that answers with less vapour than VFRAC;
 * none such: the bubble point's status), else HMIN and HMAX in (molar enthalpies as ENTHIN)
 * are used.
 * MAXIT in: type 12, the most flashes of the search (its absolute value; the most negative
 * integer counts as the largest). The scan for a sign change between the limits stops after
 * 10 levels (at most 1023 flashes) whatever MAXIT says: -1010.
 * TOL in: type 12, the tolerance on the vapour fraction. An answer of the search is the state
 *   of the temperature it returns: the type-1 flash at that temperature word meets VFRAC to
 *   TOL, its vapour fraction within 5e-7 of the answer's (-1020 where no word meets it,
 *   below). A feed of one component (as for
 *   UFLSH's dew and bubble points) boils at its boiling point at PRESIN, whatever IESTI says:
 *   the fraction VFRAC of its saturated vapour (its dew point at PRESIN, from TEMPIN) beside
 *   1 - VFRAC of its saturated liquid (its bubble point), each with its own enthalpy and
 *   entropy; at or above its critical pressure -151 (the bubble point's status).
 * TEMPOT out: temperature, set 4. PRESOT out: pressure, 1000 times set 4.
 * ENTHV, ENTHL, ENTHW out: molar enthalpies of vapour, liquid and free water, 1000 times
 * set 1 of code 100028 (0.0 for an absent phase); FRACV*ENTHV + FRACL*ENTHL + FRACW*ENTHW
 * is the feed's molar enthalpy as ENTHIN takes it.
 * ENTRV, ENTRL, ENTRW out: molar entropies, 1000 times set 1 of code 100029 (0.0 for an
 * absent phase).
 * FRACV, FRACL, FRACW out: the phases' molar fractions of the feed.
 * COMPV, COMPL, COMPW out: NCOMP mole fractions of each phase (0.0 for an absent phase).
 * After a liquid-liquid split the L words describe liquid 1 and the W words liquid 2. Two
 * liquids come from the three-phase flash (a method set whose liquid-liquid K-values use its
 * vapour-liquid method) and from the Gibbs flash (a problem whose diagnostic switch 45 forces
 * it); both report them alike: no vapour, liquid 1 and liquid 2 ordered as the liquid-liquid
 * split orders a pair (by the set's key components, the set's water component standing for
 * the second where the set names none, so that liquid 1 is the liquid poorer in water; else
 * liquid 1 the liquid rich in the component whose fractions in the two differ the most in
 * ratio). Every route gives a pair, beside a vapour too, in that order, whichever of its
 * flashes split the liquid. A set without a liquid-liquid method reports no second liquid:
 * on a checked route (below) a state whose stable state holds one is refused, -110. The Gibbs
 * flash fails (-101) where no answer it finds passes the check; where its own stability test
 * failed and the check finds the feed stable, the feed is the answer. Either refusal of the
 * Gibbs flash writes " **** FLASGB  -  GIBBS FLASH FAILED ****".
 * Names of the phases. On every checked route (below) one rule names the phases of every
 * answer of two or three phases, whichever flash found them, as the last step before the
 * balance: of two phases the vapour is never the denser. Where the equation's phase
 * identification (the root of least Gibbs energy where the cubic has two; where it has one,
 * the phase's pseudo-critical estimate, P/Pc against its reduced pseudo vapour pressure) calls
 * one or both vapour-like, the lighter by mass density is the vapour; of two liquid-like
 * phases the lighter is the vapour where it has one real root, lies above its pseudo-critical
 * temperature (the mole-fraction average of its components' critical temperatures), its
 * estimate lies within a factor of 2 of its line and the other is no liquid of more than 0.9
 * of one component (a dense gas beside a heavy oil), unless its tie lines, followed down as
 * below, break (a third phase appears first), and also where, the other no such
 * liquid, a pair near its critical point (half the sum of the differences of the two's mole
 * fractions at most 0.5)
 * follows without a break from a vapour and a liquid at lower pressure: its tie lines,
 * followed down from P (a first step of 2 %, later ones sized by the change of the lighter
 * phase's density, at most 40 steps, down to a hundredth of P), reach one whose lighter phase
 * is vapour-like while that phase's mass density changes by less than 20 % a step (a larger
 * change is taken again at half the step, down to 1e-4 in ln P); where no step at its own
 * temperature finds the pair again (its band narrower than the stability test resolves, as
 * beside an azeotrope near its critical point), the pair is followed down along its band
 * instead, the temperature falling with the pressure as the pair's equilibrium moves, each
 * tie line converged from the last, to the same end, a different split beside a tie line a
 * break. Else both
 * are liquids (a pair further apart, as the methane-rich liquid of methane / (carbon dioxide
 * /) hydrogen sulphide at 180-190 K beside the hydrogen sulphide-rich one, or one where a
 * third phase appears first, the lighter turning into a vapour at a jump); a set without
 * liquid-liquid K-values then refuses the state, -110, the same pair a set with them reports
 * as two liquids. Of three phases the lightest vapour-like one
 * is the vapour (where none is, the lightest). A fluid of one real root beside
 * a liquid of more than 0.9 of one component (water), its estimate in doubt, is named by the
 * side of its own saturation where that tells one; where that tells nothing and the estimate
 * calls it a liquid, by its own pressure line at its temperature, that component left out:
 * followed down from P to a hundredth of it, a fluid that first meets a bubble point is a
 * liquid, one that first meets a dew point (a retrograde gas) or no saturation at all (a gas
 * above its cricondentherm) the vapour. A single phase (all vapour or all one
 * liquid) is named by the same exit step: where the cubic has two real roots at the feed, by
 * the root of least Gibbs energy; where it has one, by the phase identification parameter
 * PI = V [ (d2P/dV dT)/(dP/dT)_V - (d2P/dV2)_T/(dP/dV)_T ] of the set's equation at the
 * feed's own T, V and composition (Venkatarathnam and Oellrich, 2011): a vapour where PI is
 * below 1 or V lies beyond the equation's critical volume (3.95 b for Peng-Robinson, 3.85 b
 * for Soave: a gas above its Boyle temperature has PI just above 1 at any density), else a
 * liquid; roots at or below the covolume b count for nothing. So one state's single phase has
 * one name on every checked route (answers on the free-water model keep that model's names
 * for a vapour and a liquid). In a set that decants free water, the one hydrocarbon phase
 * is named on every checked route by the single-phase rule at its own composition, water
 * included, with free water beside it or without, so that the water it holds (its name's
 * saturated water beside free water, the free water the rest) and its enthalpy run on
 * without a jump where the free water goes; beside
 * free water it takes the other name where the rule gives that name at that name's saturated
 * water and not its own (where it gives both, the name of the more water), and without free
 * water where its new name's saturated water holds all it has, or, where it does not, holding
 * that saturated water beside the rest as free water where both waters lie within the
 * free-water model, the rule names it so at that water too and the check lets that answer
 * stand (else it keeps its flash's name). Alone and holding all the water, a phase of one
 * real root that the rule names a liquid is the vapour where it is a gas past doubt: P/Pc of
 * its water-free pseudo-critical constants below a tenth of its reduced pseudo vapour
 * pressure (far above its pseudo-critical temperature, such as a gas rich in hydrogen), its
 * water-free fluid on no liquid's side of its own tie lines, and its water within the
 * free-water model; it stands where the model's check lets that vapour stand or where the
 * water-free phase is one phase at P on the equation (on one footing). The name says how the
 * model takes the phase (the vapour's water steam at its partial pressure, the liquid's
 * liquid water): named the liquid past the dew point of the split beside it, such a gas lost
 * the water's latent heat as the temperature rose. The
 * searches of a given enthalpy or entropy (types 2, 3, 8, 9) iterate on such a phase in their
 * flashes' own words, its enthalpy following its name; the vapour-fraction search (type 12) alone iterates on its
 * flashes' own words, so its fraction runs on without a jump where that name would change, and
 * its answer with one hydrocarbon phase beside free water can carry the other name than a
 * type-1 flash at its T and P. A set that holds water in its equation names the same
 * hydrocarbon beside its water-rich liquid by the pair rule above, so a dense gas that set
 * calls the vapour a decanting set can call a liquid beside free water: each set gives one
 * name on every checked route, and their amounts agree. No answer of a checked route holds
 * one phase twice or a phase below 1e-10 of the feed: two phases whose mole fractions all
 * agree within 1e-3 are one phase, their amounts summed, before the answer is checked and
 * named. With
 * switch 45 the dew and bubble point searches (types 4-7) run their trial flashes on the
 * two-phase flash's K-value loop, which gives the incipient phase's K-values they follow
 * (the Gibbs flash gives K = 1 for one phase), and the point they find is confirmed by Gibbs
 * flashes beside it; every other flash of the call is the Gibbs flash's.
 * Routes. The problem's diagnostic switches 41 and 45 (written by the run that made it; a
 * host can neither set nor read them) choose the flash: 41 at 0, 1 or 4-999 with 45 at 0, the
 * default flash; 41 at 2 or a negative value, the three-phase, free-water or a two-phase flash
 * by the method set and the feed, the default flash where they fail; 41 at 3, the same, then
 * the default flash, whose answer is returned (compare mode); a thousands digit of 41 of 1 or
 * more, the positive flash for a feed without water; 45 at 1 or more, whatever 41 says, the
 * Gibbs flash for a feed without water. docs/flash-routes.md tells the routes and the check.
 * Checked routes. On every route but the default flash, each answer at the flash's own T and
 * P is checked once, whichever algorithm or fallback gave it. The exit's rule: what a flash
 * of the route returns is a candidate; it is merged (no phase twice, none below 1e-10 of the
 * feed), converged, checked, split where a single phase lies near a critical point, named and
 * balanced, in that order, and returned only where every step lets it stand. A step that
 * cannot go on from it never keeps it as it was: another candidate answers (a split settled
 * from the check's trial, the flash that answers after the route) or the call is refused with
 * its line. docs/flash-routes.md (section 2) tells the rule and its steps. There:
 * - status 0 means the answer balances each component to 1e-6 of the feed and passed the
 *   test of phase stability with the set's own model: its phases agree with one another in
 *   fugacity (those more than 1e-3 apart in ln f are tested, 0.05 apart refused), and no trial
 *   composition distinct from its phases lies below any phase's tangent plane. An answer that
 *   fails is first solved again from the composition that refuted it; what is returned is
 *   what passed. Its phases are converged: ln f of every component of the feed above 1e-12 of
 *   it agrees between the phases within 1e-10 (a phase's traces of a component set by the
 *   converged phases' K-values, not held at a bound), and within 1e-12 where the mole
 *   fractions of two phases differ by less than 0.2 in all (near their critical point, where
 *   the amounts move by some 1e4 times the difference of ln f; in the answer of a flash at a
 *   given T and P, and of the property call's flash, within 1e-13, by Newton steps from fresh
 *   derivatives; in the trial flashes of a search, where rounding stops the steps short of
 *   1e-12, within 1e-10). The answer of a search of a given enthalpy or entropy (types 2, 3,
 *   8, 9 of VFLASH and UFLSH) whose two phases lie so near each other is the flash at a given
 *   T and P at the temperature and pressure it reports, converged as that flash's is: near
 *   the closing of the pair half a place of the single-precision temperature moves the
 *   amounts by 1e-5 to 1e-4. An answer that cannot be converged so is never
 *   returned, however near it lies (the exit's rule above; the refusal is -101). A split
 *   whose exact amounts need a phase below zero is no split.
 *   A single phase whose feed lies near a critical point of two phases (the least curvature
 *   of its Gibbs energy small) is split along that curvature where a split converges below
 *   it: there the split lowers the Gibbs energy by as little as 1e-9 RT a mole, less than any
 *   trial's tolerance.
 * - -110 (UFLSH 10) means the stable state holds a second liquid and the method set names no
 *   liquid-liquid K-values to report it with: two phases the naming rule (above) calls
 *   liquids, or a liquid the check's trial shows beside them.
 * - -101 (UFLSH 1; besides its causes listed below) means that neither the route's flashes
 *   nor the flash that answers after them (the Gibbs flash, or the free-water flash for a
 *   feed the set decants water from; none under switch 45, whose Gibbs flash is the route's
 *   own) gave an answer that passes.
 * In a set that decants free water, where neither passes (near a critical point of the
 * hydrocarbons the model's vapour, at their partial pressure, and its liquid, at P, can hold
 * neither a split nor a lone phase that its check lets stand), the hydrocarbons are split on
 * one footing before any refusal: both phases the equation's at P, water left out, the split
 * the check on that basis lets stand, named as the model names its pairs, each phase holding
 * the water the model's phase of that name holds (its saturated water beside free water, else
 * the feed's water shared at their ratio). Where that check holds the dry feed as one phase at
 * P, the state is answered as that one phase holding all the feed's water, named by the
 * single-phase rule above, where that name's saturated water holds it all (a dense fluid whose
 * model's vapour and liquid differ only by the water and pressure each takes: a heavy oil with
 * 1 % water at 12,411.66 kPa, 520-522.5 K, one liquid like its neighbours; its critical
 * point). A lone hydrocarbon liquid that the model's check lets stand (it takes its trial as
 * the model's vapour at the hydrocarbons' partial pressure, where that need not split) is
 * answered so too where its dry feed splits at P into a vapour and a liquid by that naming:
 * carbon dioxide / methane / n-pentane with 0.2 % water at
 * 10,789 kPa was answered one liquid from 352.5 to 382.5 K, where the dry equation holds a
 * vapour of up to 0.864. Such a vapour fraction is the dry equation's, not the model's: where
 * the model's own split holds it answers, so the fraction may jump at that edge (a gas
 * condensate with 0.2 % water at 350 K: the model's V 0.844 at 19,606 kPa, 0.922 on one
 * footing at 19,608). The searches (types 2-12) take their trials' answers the same way, so
 * that a point or fraction they answer is what the flash at its state answers: a bubble point
 * lies where the dry feed's vapour vanishes where that lies beyond the model's, and a vapour
 * fraction passed over by such a jump is refused. The split goes on down to the least vapour
 * beside the dry feed's own bubble point (its incipient vapour, too shallow below the feed's
 * tangent plane for the check to prove, starts it), and that point is then the bubble point;
 * beside the dry feed's critical point, where its phases lie within some 2e-3 of each other,
 * the check may lose the vapour sooner, and there the split ends in a jump to the lone liquid,
 * no bubble point. VPROPS flashes the phase it is given keeping such a lone liquid: a returned
 * phase's properties are its own. With liquid-liquid K-values the model's answers stand.
 * A lone hydrocarbon liquid beside free water that the naming rule calls a vapour, where the
 * model's vapour does not stand, is answered by the same split.
 * The check models the method sets whose K-values (and liquid-liquid K-values, where named)
 * come from the library's own cubic equations of state (codes 101, 102, 108, 111, 114, 116,
 * 117, 121, 122, 124, 502, 503 and 510 to 512, option digit other than 4). A set it does not
 * model gets the answer of the flash or fallback that gave it, unchecked: status 0 where that
 * flash converged and the answer balances (where such a set names one method for both its
 * K-values, the default flash's own answer); under switch 45 the Gibbs flash refuses such a
 * set, so a feed without water fails there (-101). In a set that decants free water with water
 * kept beside the equilibrium water (water-handling option 3) the balance and the water side
 * are checked, the hydrocarbon phases are not. The check holds 200 components, VFLASH's
 * limit: UFLSH on a problem of more (the open takes up to 300) refuses every flash of a
 * checked route (status 1); the default flash answers there. The trial flashes of a dew or
 * bubble point search are not checked; the point stands only where the checked flashes 0.1 %
 * to either side confirm it.
 * The default flash tests no phase stability; its answers, like every route's, balance each
 * component to 1e-6 of the feed, phases that miss it refitted on their final compositions
 * (their fractions solved again at the phases' ratios) where that moves nothing by more than
 * 1e-4, else the flash fails (-101). One answer of it is tested: in a set that decants free
 * water, a lone hydrocarbon liquid beside free water, no vapour, whose kind its pseudo-critical
 * estimate leaves in doubt (P/Pc within a factor of 2 of its reduced pseudo vapour pressure: a
 * dense fluid near a critical point of the hydrocarbons). Where the free-water check refutes
 * it, the free-water flash answers as it answers a checked route: a vapour, a liquid and free
 * water where the model splits the phase so, else a refusal that says why (-110 where the
 * phase that refutes it is a second liquid, -101 with its line otherwise). Without the test
 * the default flash answered such a refuted phase, a dense gas-like fluid in the liquid's
 * words, under status 0.
 * Its dew and bubble points (types 4-7) are its own search's, confirmed by its type-1 flashes
 * 0.1 % to either side, where they stand. In a set whose K-values come from the library's own
 * cubic equations (as the check above models) and that decants no free water from the feed,
 * a point its search does not give, or whose own type-1 flash holds more than 1e-4 of the feed
 * in the incipient phase (a point inside the two-phase region: beside a mixture's critical
 * point its search can stop there while the flashes 0.1 % to either side still confirm it), is
 * searched again as switch 41 = 2 searches it: type-1 flashes of that route stepped outward
 * from the point (or from the feed's T and P), the boundary found carried onto the set's
 * equation and confirmed by that route's flashes beside it, so that it lies on the equation's
 * boundary; where that finds none the call is refused (status 1, VFLASH -101) with the search's
 * own line, or that of a point inside the two-phase region (above). The bubble point that
 * gives a type-12 search its lower limit keeps the search's own point, as on every route.
 * A method set in single-pass K-value mode (the hundreds digit of its K-value option word
 * 1) asks for one pass: one K-value evaluation and one search of the split at those
 * K-values. The default flash (switch 41 at 0 or 1, no switch 45) returns that pass's answer
 * as it is: balanced to 1e-6 of the feed, but neither converged nor checked for stability, so
 * its phases' fugacities need not agree and a phase of the stable state may be missing; there
 * status 0 says only that the pass ran. Every route switch 41 (2, 3, a negative value, the
 * positive flash) or switch 45 selects answers such a set as it answers the same set in the
 * ordinary mode: its flashes converge, and its answers are checked as above (a set the check
 * models: the equilibrium, a refusal, or -110 for a second liquid it cannot represent; a set
 * it does not model: the converged answer, unchecked). In compare mode (41 = 3) the default
 * flash's pass starts from the K-values the router's flash converged to.
 * In a set that decants free water the hydrocarbons' K-values are those of the water-free
 * phases, the vapour's fugacities taken at the hydrocarbons' partial pressure P (1 - y_w) (the
 * water vapour an ideal partner of the dry gas) and the liquid's at P: they differ from an
 * equation-of-state evaluation of the phases with their water (for a condensate at 3000 kPa
 * by about 1 % at 320 K and up to 7 % at 400 K, where the vapour holds 5.6 % water). A set
 * that treats water as an ordinary component evaluates the phases with their water. Such a
 * set does not describe a water-rich vapour or liquid near water's critical point: a state
 * whose vapour or hydrocarbon liquid holds water at a partial pressure of half water's
 * critical pressure or more is refused, -109, rather than answered with the ideal partner's
 * enthalpy (which fell as the temperature rose there). Where no free water can stand (water's
 * vapour pressure above P, or its solubility in the hydrocarbon liquid 1, as the set's
 * correlation gives it from some 642 K and above water's critical temperature) the water is
 * dissolved: a vapour and a hydrocarbon liquid share the feed's water at the model's water
 * K-value (water's vapour pressure over P over its solubility) and their hydrocarbons split as
 * the model splits them, or on one footing as above where the model holds no split that
 * stands; the answer holds no free water.
 * The incipient phase of a dew point (types 4, 5, 10, 11: the liquid) or a bubble point
 * (types 6, 7: the vapour) has the fraction 0 and is not returned: its composition, enthalpy
 * and entropy are 0.0 like those of any absent phase. UFLSH returns the K-values from
 * which a host forms it.
 *
 * What each type reads. The fixed inputs are the state the flash must meet; the start input
 * is where the search for the variable the type finds begins; other inputs are not read.
 *
 *   type | fixed                               | start  | finds
 *   1    | TEMPIN, PRESIN                      | -      | the split
 *   2    | TEMPIN, ENTHIN                      | PRESIN | the pressure
 *   3    | PRESIN, ENTHIN                      | TEMPIN | the temperature
 *   4, 6 | TEMPIN (dew, bubble point)          | PRESIN | the pressure
 *   5, 7 | PRESIN (dew, bubble point)          | TEMPIN | the temperature
 *   8    | TEMPIN, ENTRIN                      | PRESIN | the pressure
 *   9    | PRESIN, ENTRIN                      | TEMPIN | the temperature
 *   10   | TEMPIN (water dew point)            | PRESIN | the pressure
 *   11   | PRESIN (water dew point)            | TEMPIN | the temperature
 *   12   | PRESIN, VFRAC, TOL, MAXIT, IESTI    | TEMPIN | the temperature
 *        | (HMIN, HMAX when IESTI is not 0)    |        |
 *
 * A fixed input outside its range is refused before any flash (-101). A start input is
 * checked only for being a number the flash's single-precision vectors hold: one that is not
 * (an infinity, a NaN, a null address, a magnitude beyond 3.4e38 in set 5) is refused before
 * any flash, -101. Otherwise it should be the host's best estimate of the answer. A start of 0
 * (or below 0) is one the search cannot start from: the flash fails, -101 (type 12 with
 * IESTI 0: -151, from the bubble-point flash that finds HMIN); type 11 alone finds its
 * temperature from any finite start. A start far from the answer may end at another
 * answer where the type has two (the upper or lower dew point at a temperature) or fail
 * (-101; a dew or bubble point search so refused prints " THE SEARCH FROM THE START GIVEN
 * (PRESIN)" or "(TEMPIN)", " FOUND NO DEW POINT" or " BUBBLE POINT", " THAT THE FLASHES BESIDE
 * IT CONFIRM: THE START MAY LIE TOO FAR FROM THE POINT, OR THE FEED HAS NONE AT THE
 * TEMPERATURE" or " PRESSURE", " GIVEN (STATUS -101)"); it is never returned as the answer
 * itself. Where the route's flashes show no boundary of the feed but one where a second liquid
 * forms rather than a vapour (the feed alone on one side, within a factor of 2 of the start's T
 * or 20 of its P, two liquids on the other, nearer the start than any vapour and liquid they
 * show), a dew or bubble point search on a checked route is refused for it: -110 in a method
 * set without liquid-liquid K-values (below); in one with them -101 with " THE SEARCH FROM THE
 * START GIVEN (TEMPIN)" (or "(PRESIN)"), " FOUND NO BUBBLE POINT: WHERE THE FEED SPLITS NEAREST
 * IT, A SECOND LIQUID FORMS, NOT A VAPOUR (STATUS -101)" (a dew point's line " FOUND NO DEW
 * POINT: WHERE THE FEED SPLITS NEAREST IT, A SECOND LIQUID FORMS (STATUS -101)"). Methane /
 * propane / toluene 0.6 / 0.2 / 0.2 at 82,324 kPa is one liquid above some 211 K and two
 * liquids below it, and has no bubble point there; nitrogen / n-butane 0.3 / 0.7 (pair
 * coefficient 0.08) at 52,000 kPa is one liquid above 147.30 K and two liquids below it, and
 * has no dew point there.
 *
 * IERR out, each status with its causes:
 *   0      success
 *   > 0    IDEBUG 1 or more: the listing VFlash.txt could not be opened (its error
 *          number: a directory, a FIFO or a symbolic link, which is not followed, in its
 *          place too); nothing is flashed
 *   -1     the sum of COMPIN is not above 0 or not finite (finite amounts whose sum
 *          overflows included), or an amount is negative or not finite
 *   -2     STRMID is blank or names no stream of the open problem, or no problem is open
 *          (the same code for both: a host tells them apart by DBMISC, whose counts are
 *          0 without an open problem)
 *   -4     NCOMP is not the problem's component count or above 200, or COMPIN is null
 *   -101   the flash failed (UFLSH status 1): the search did not converge, its start input
 *          was one it cannot start from, types 10 and 11 for a feed without water or in a
 *          method set without a water component, a method set that lacks the correlations
 *          a flash reads or a method it needs (as for UFLSH), a stream whose method-set word
 *          names no set the problem holds (a damaged record), a dew, bubble or water dew
 *          point at the trivial solution, or one that type-1 flashes beside it do not
 *          confirm as a phase boundary (as for UFLSH); or a start input that is null or no
 *          number the vectors hold; or an input the type reads (fixed) is null, not finite
 *          or out of its range (TEMPIN 1-3000 K; PRESIN 1e-4 to 1e10 kPa; ENTHIN, ENTRIN
 *          and, with IESTI not 0, HMIN and HMAX within single precision; VFRAC and TOL 0 to 1); or
 *          a type 2, 3, 8 or 9 state whose phase enthalpies (entropies), weighted by the fractions,
 *          miss ENTHIN (ENTRIN) by more than 1e-4 of the larger of it, the phase values and 50 K
 *          (1 K) of the gas constant's heat capacity; or a result no flash can give (a
 *          temperature or pressure not above 0, a fraction outside 0 to 1, a value that is
 *          not finite); in a set that decants free water also a state whose one
 *          hydrocarbon phase beside free water the check proves unstable and that the
 *          free-water model splits into no vapour and liquid, where the phase that refutes
 *          it is no second liquid (below, -110), printed as " THE HYDROCARBON PHASE BESIDE
 *          FREE WATER IS UNSTABLE AND NO VAPOUR AND LIQUID SPLIT OF IT CONVERGED: THE FLASH IS
 *          REFUSED": on a checked route, and on the default flash for a lone hydrocarbon
 *          liquid of doubtful kind (below); on a checked route a state whose stable
 *          equilibrium holds four phases, more than an answer reports (three phases the Gibbs
 *          flash converged refuted by a trial distinct from each, and no answer passes),
 *          printed as " THE BEST THREE PHASES FOUND ARE UNSTABLE: A FOURTH PHASE FORMS BESIDE
 *          THEM, AND AN ANSWER HOLDS AT MOST THREE: THE FLASH IS REFUSED"
 *   -102   IFTYPE outside 1-12
 *   -107   types 10 and 11: no water dew point at or above water's critical temperature
 *          (UFLSH status 7)
 *   -108   types 10 and 11: the type-1 flashes show no water-rich phase forming from the gas
 *          (UFLSH status 8)
 *   -109   a set that decants free water: a state beyond the free-water model, water at a
 *          partial pressure of 11,032 kPa or more in the vapour or the hydrocarbon liquid
 *          (UFLSH status 9); types 5 and 11 also where no point is found and the feed's own
 *          water share times P reaches that (every dew point at P lies beyond the model)
 *   -110   a second liquid the set cannot represent (UFLSH status 10), on a checked route
 *          (above) only: the stable state at the flash's T and P holds a second liquid and
 *          the method set names no liquid-liquid K-values, so the state is refused rather
 *          than reported as one liquid, or as a liquid and a "vapour" that is a liquid by
 *          the phases' identity (in a set that decants free water, whose model holds one
 *          hydrocarbon liquid whether or not the set names them, a lone hydrocarbon liquid
 *          refuted by a second liquid of the model, where the set names them or the naming
 *          rule calls the dry feed's split at P two liquids; else that split is answered on
 *          one footing, above); a search whose last flash was so
 *          refused gives it too, and so does a dew or bubble point search whose scan of the
 *          route's flashes met only the boundary where the second liquid forms (above: the
 *          start rule; nitrogen / n-butane 0.3 / 0.7, pair coefficient 0.08, at 52,000 kPa,
 *          one dense phase above 147.3 K and two liquids below it, has no dew point there). In
 *          a set that decants free water (without liquid-liquid K-values) also on the
 *          default flash: a lone hydrocarbon liquid beside free water that a second liquid
 *          of the model refutes and that the model splits into no vapour and liquid (near a
 *          critical point of the hydrocarbons, below)
 *   -(100 + e)  the flash failed with another UFLSH status e
 *   -(150 + e)  type 12, IESTI 0: the bubble-point flash for HMIN failed with status e
 *   -(250 + e)  type 12, IESTI 0: the dew-point flash for HMAX failed with status e
 *   -(1000 + e) type 12: a flash of the vapour-fraction search failed with status e (a
 *          trial refused for a second liquid the set cannot report, status 10, gives -110
 *          where no bracket beside the refused enthalpies holds VFRAC: -1010 is the limit's)
 *   -1010, -1020  type 12: the search reached MAXIT (or its scan its 10 levels); -1020 also
 *          where the search closed on VFRAC at a temperature where no word the vectors hold
 *          gives a fraction within TOL of it: the type-1 flashes at neighbouring words there
 *          give fractions on either side of VFRAC, each more than TOL from it (near a
 *          critical point the fraction steps by more than TOL from one word to the next),
 *          printed as " THE SEARCH CLOSED ON VFRAC WHERE NO TEMPERATURE WORD MEETS IT TO TOL:
 *          THE FRACTION STEPS FROM", the fraction below VFRAC, " TO", the one above, " BETWEEN
 *          NEIGHBOURING TEMPERATURE WORDS (STATUS -1020)" (or " THE NEAREST FRACTION THERE
 *          IS" and that fraction, where the words searched hold none on the other side)
 *   -1030  type 12: the vapour fraction jumps past VFRAC at one enthalpy between the limits
 *          (a fluid called a vapour on one side and a liquid on the other): no state has it;
 *          the search ended more than 0.001 (or TOL when larger) from VFRAC; or the state it
 *          found held a phase below 1e-6 of the feed, and neither the saturation point beside
 *          it nor the type-1 flash there meets VFRAC to TOL
 *   -(200 + e), -(300 + e)  the entropy of the vapour, of the liquid failed with status e
 *          (-303 also for a free-water entropy that is not finite)
 * Every output is finite; those a failure did not reach are 0.0.
 * A call's answer does not depend on the calls before it in the open problem, whichever
 * method sets they used: each flash starts with no liquid-liquid split (the liquids and shares
 * of an earlier split, of its own set or another, are neither its start nor its answer), so
 * the same call gives the same answer bit for bit in any order. Within one call the flashes of
 * a search start from one another. */
VENDRAKOL_EXPORT void VFLASH(const int32_t* idebug, const char* strmid, int32_t strmid_length,
                             const double* tempin, const double* presin, const double* vfrac,
                             const double* enthin, const double* entrin, double* compin,
                             const int32_t* iftype, const int32_t* ncomp, const int32_t* iesti,
                             const double* hmin, const double* hmax, const int32_t* maxit,
                             const double* tol, double* tempot, double* presot, double* enthv,
                             double* enthl, double* enthw, double* entrv, double* entrl,
                             double* entrw, double* fracv, double* fracl, double* fracw,
                             double* compv, double* compl_, double* compw, int32_t* ierr);

/* Nine properties of a composition taken whole as one phase, in the method set of the
 * stream STRMID. One exception: where the composition splits into phases at TEMPIN and
 * PRESIN, the entropy (word 5) comes from a flash of the composition, the entropy of the
 * phase that flash finds, not of the whole composition as one phase (of two liquids the
 * first, or the second where the first is a trace below 1e-3 of it). Every phase a flash of
 * the same set returns has its properties: in a set that decants free water the free water (the
 * water alone, asked for as a liquid) by the set's water model, its enthalpy and entropy those
 * VFLASH gives the free water.
 * IDEBUG in: 1 or more writes the listing "VProps.txt" in the working directory.
 * STRMID in: a stream identifier (text and length).
 * TEMPIN in: temperature, set 4. PRESIN in: pressure, 1000 times set 4.
 * COMPIN in/out: NCOMP amounts or fractions, normalised in place.
 * IPHASE in: 1 vapour, 2 liquid. NCOMP in: the problem's component count.
 * NPROP in: the number of PROPS words cleared at entry (at most nine).
 * PROPS out: at least nine words: 1 thermal conductivity (set 4 code 35); 2 viscosity
 * (set 4 code 40); 3 surface tension (set 4 code 42; 0.0 for a vapour); 4 molar enthalpy
 * (1000 times set 1 code 100028); 5 molar entropy (1000 times set 1 code 100029); 6 molar
 * heat capacity (1000 times set 1 code 100030); 7 compressibility factor P / (rho R T), rho
 * the molar density of the phase with its water (that of word 9) at P, evaluated at TEMPIN and
 * PRESIN as given (the other words at their single-precision values in set 5, which beside a
 * pure fluid's critical point would move Z by up to 3e-6; so word 9's density can differ from
 * Z's there by as much); 8 dry and 9 wet
 * volume flow of one unit of molar rate of set 5 (code 31), in set 1 (code 17 for a vapour,
 * 16 for a liquid). The basis is the set-5 rate unit, not the set-1 one: with the shipped
 * table the volume in m3 of one lb-mol, 0.45359237 kmol (the avoirdupois pound), so the
 * molar volume in m3/kmol is word 9 / 0.45359237 and the density in kg/m3 the molar mass
 * times 0.45359237 over word 9. With another table, the set-5 rate unit in kmol/h is a
 * stream's "TotalMolarRate" read in set 1 over the same read in set 5.
 * IERR out: 0; above 0 the listing could not be opened (as VFLASH's; nothing evaluated,
 * PROPS not cleared); -1 the sum of COMPIN is not above 0 or not finite (a NaN or infinite amount
 * included; a negative amount fails in the flash, -401, as does a stream whose method-set word
 * names no set the problem holds); -3 STRMID is blank or names no stream, or
 * no problem is open; -4 NCOMP is not the component count or above 200, or COMPIN or PROPS
 * is null; -(400 + e) the flash failed with UFLSH status e; -13 transport properties (also
 * a conductivity above 1000 W/(m K) or
 * a viscosity above 1e12 Pa s: no fluid's), -23 enthalpy (also for IPHASE not 1 or 2, or
 * a molar enthalpy beyond 1e9 J/kg times the molar mass), -33 entropy, -43 compressibility
 * (also for a Z not above 0 or above 1.001 (1 + P M / (5 kg/m3 R T)): no fluid's; and, in a set
 * with a water component, for a vapour whose water the set's water model holds as no vapour at
 * its partial pressure, far above water's vapour pressure, such as water alone at 400 K and
 * 8000 kPa: the line printed says so), -53 volume flows failed. */
VENDRAKOL_EXPORT void VPROPS(const int32_t* idebug, const char* strmid, int32_t strmid_length,
                             const double* tempin, const double* presin, double* compin,
                             const int32_t* iphase, const int32_t* ncomp, const int32_t* nprop,
                             double* props, int32_t* ierr);

/* The host's error-control call. No arguments; it changes nothing. */
VENDRAKOL_EXPORT void ERSETU(void);

/* The iteration-history hook. A, B, C in: three addresses that are not read (null is
 * allowed); it changes nothing. */
VENDRAKOL_EXPORT void OTHIST(const void* a, const void* b, const void* c);

#ifdef __cplusplus
}
#endif

#endif /* VENDRAKOL_H */
