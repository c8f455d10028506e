/*
 * Defines, at compile time, the HART universal variable rows and every lookup table they point at.
 * kRows is the central array. Its enum rows point at the single-entry tables kManufacturer,
 * kDeviceType and kResponseCode. The signaling and flag rows name a table under borrow_from and
 * list only the values in kSignalingValues or kFlagBits. device_status points at
 * kDeviceStatusBits, whose entries in turn point at the OutputClassDef arrays or the status flag
 * arrays. Every table is inline constexpr, so all including translation units share one
 * definition, and each table must be declared above the first row that names it.
 */
#pragma once
// HART universal variables: the identity data of command 0, tag, descriptor
// and date, the response code and the device status. Their routines set the
// help before the label and the handling before the class flags.
#include "variables/model.h"

namespace quendal::variables::hart_universal {

// Lists only value 243. manufacturer_id reads its code through Enum(1, kManufacturer), so a
// description exists for that one code alone, and any other code read from a device finds no entry
// in this table.
inline constexpr EnumEntry kManufacturer[] = {{243, "Velmora"}};
// Likewise holds the single value 169, for device_type, so the enum describes just one model code.
inline constexpr EnumEntry kDeviceType[] = {{169, "Quendal"}};
// Only code 0 is described for response_code. Its text has a default part and then fr, de and kt
// parts, each introduced by a |tag| marker, the same layout the labels and help texts of kRows
// use.
inline constexpr EnumEntry kResponseCode[] = {{0, "Success|fr|Succès|de|Erfolg|kt|seikou"}};

// Both take their descriptions from the code tables on every call.
inline constexpr std::int32_t kSignalingValues[] = {0, 1, 2};
// Each value is a single bit, so device_flags, a kBitEnum, can hold any mix of them: a value of 5
// (binary 101) contains bits 1 and 4 but not 2. Its bound, 4, equals the highest bit listed here,
// just as the bound 2 of physical_signaling_code equals the largest entry of kSignalingValues.
inline constexpr std::int32_t kFlagBits[] = {1, 2, 4};

// Status classes of the device status bits: output classes as
// {kind, flag 0, flag 1}, or status flags in the order they are set.
inline constexpr OutputClassDef kPrimaryOutOfLimits[] = {{0, false, true}};
// Mask 4 (saturated output) takes kind 2 with flag 0 clear and flag 1 set. kOutputFixed uses the
// same kind with the two flags swapped, so only the flag pair tells the mask 4 and mask 8
// conditions apart. kPrimaryOutOfLimits, above, is pointed at by both mask 1 and mask 2, so those
// two bits share one class.
inline constexpr OutputClassDef kOutputSaturated[] = {{2, false, true}};
// Pointed at by mask 8 only: {2, true, false}, flag 0 set and flag 1 clear, the mirror image of
// kOutputSaturated.
inline constexpr OutputClassDef kOutputFixed[] = {{2, true, false}};
// A single status flag, 13, for mask 16. kMalfunction holds the same value, so masks 16 and 128
// set identical status flags and differ only in mask and description.
inline constexpr std::int32_t kMoreStatus[] = {13};
// Flag 5 for mask 32. The same flag opens kConfigurationChanged, so a cold start and a
// configuration change both set flag 5.
inline constexpr std::int32_t kColdStart[] = {5};
// Mask 64 sets two flags, 5 then 15. It is the only status bit whose flag array has more than one
// entry.
inline constexpr std::int32_t kConfigurationChanged[] = {5, 15};
// Flag 13 for mask 128. Its content equals kMoreStatus, but it is a separate array, so one can
// change without touching the other.
inline constexpr std::int32_t kMalfunction[] = {13};

// Holds one entry for each of the eight bit values 1 to 128, each mask double the one before, so
// device_status, with bound 128, has a description for every bit. Each entry sets status_class and
// fills exactly one of output_classes or status_flags: masks 1 to 8 point at output class arrays,
// masks 16 to 128 at status flag arrays. A status value of 65 (64 + 1) thus carries the texts and
// classes of mask 1 and mask 64.
inline constexpr BitEntry kDeviceStatusBits[] = {
    {.mask = 1,
     .description =
         "Process applied to the primary variable is outside the operating limits of the field "
         "device|fr|Variable primaire hors limites|de|Prozeß der Hauptvariablen ist außerhalb "
         "des Arbeitsbereiches des Feldgeräts|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno "
         "opere-thinngurimiltutowo koeteimasu",
     .status_class = true,
     .output_classes = kPrimaryOutOfLimits},
    {.mask = 2,
     .description =
         "Process applied to the non-primary variable is outside the operating limits of the "
         "field device|fr|Variable non primaire hors lim.|de|Prozeß der Nebenvariablen ist "
         "außerhalb des Arbeitsbereiches des Feldgeräts|kt|purosesuno itiziigainonyuuryokuga "
         "fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
     .status_class = true,
     .output_classes = kPrimaryOutOfLimits},
    {.mask = 4,
     .description =
         "Analog output 1 and its digital representation are outside the operating range "
         "limits, and not responding to input|fr|Var prim & sortie analog 1 "
         "sat|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine "
         "Reaktion auf Eingangswert|kt|anarogusyuturyoku1to dezitaruhyouziga "
         "opere-thinngurennzirimiltutowo koeteimasu, nyuuryokuni outousimasenn",
     .status_class = true,
     .output_classes = kOutputSaturated},
    {.mask = 8,
     .description =
         "Analog output 1 and its digital representation are in fixed mode, and not responsive "
         "to input changes|fr|Var prim & sortie analog 1 const|de|Analogausgang 1 und der "
         "digitale Wert sind auf Festwert, keine Uebereinstimmung mit "
         "Eingangswert|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, "
         "nyuuryokuga hennkasitemo outousimasenn",
     .status_class = true,
     .output_classes = kOutputFixed},
    {.mask = 16,
     .description =
         "Field device has more status available|fr|Il y a d'autres infos d'état|de|Feldgerät "
         "hat mehr Statusinformationen|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu",
     .status_class = true,
     .status_flags = kMoreStatus},
    {.mask = 32,
     .description =
         "A reset or self test of the field device has occurred, or power has been removed and "
         "reapplied|fr|Démarrage initial|de|Feldgerät Kaltstart oder Selbsttest erfolgt, "
         "bzw.Energiezufuhr war unterbrochen|kt|fwi-rudodebaisuwo riseltutomataha "
         "seruhutesutosuruka, denngennwo irenaositekudasai",
     .status_class = true,
     .status_flags = kColdStart},
    {.mask = 64,
     .description = "A modification has been made to the configuration of the field device|fr|La "
                    "configuration a changé|de|Feldgerät Konfiguration wurde verändert",
     .status_class = true,
     .status_flags = kConfigurationChanged},
    {.mask = 128,
     .description =
         "Field device has malfunctioned due to a hardware error or failure|fr|Mauvais "
         "fonctionnement instr.|de|Fehlfunktion Feldgerät: Gerätefehler oder "
         "Ausfall|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn",
     .status_class = true,
     .status_flags = kMalfunction},
};

// Builds a kUnsigned Type in which both limits default to kNoLimit. Unsigned(1), as in
// hardware_revision, has no bounds. Unsigned(1, kNoLimit, L(253)), as in software_revision, bounds
// only the maximum. request_preambles passes L(2) and L(20) as min and max. universal_revision and
// transmitter_revision pass the same limit for both, L(5) and L(4).
constexpr Type Unsigned(std::int16_t size, Limit min = kNoLimit, Limit max = kNoLimit) {
  // Designated initialisers must follow the member order of Type. Members not named here, such as
  // display or bits, keep the defaults Type gives them.
  return {.code = kUnsigned, .size = size, .min = min, .max = max};
}

// Sixteen rows, one per universal variable. Most are kReadOnly. polling_address alone is
// kWriteOnly, with max L(15). tag, descriptor, date and response_code set no handling and keep
// VarDef's default. manufacturer_id is the only row with a post_read routine, post_read_isOnline.
// device_status is the only Shape::HartStatus row and carries the bit table.
// physical_signaling_code and device_flags build their Type inline to name a borrow_from table.
// response_code has help but no label. device_id is Unsigned(3); tag and descriptor are packed
// ASCII of sizes 8 and 16.
inline constexpr VarDef kRows[] = {
    {.name = "manufacturer_id",
     .shape = Shape::HartUniversal,
     .label = "Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
     .help = "Manufacturer Identification Code- References a specific manufacturer, which is "
             "usually a company name, that is responsible for the manufacture of this Field "
             "Device.|fr|Code d'identification de fabricant- Désigne un fabricant particulier. "
             "C'est généralement le nom de l'entreprise responsable de la fabrication de "
             "l'instrument.|de|Herstellerkennzeichen- kennzeichnet eindeutig den Hersteller des "
             "Feldgerätes. Ueblicherweise der Name der Firma, die das entsprechende Feldgerät "
             "herstellt.|kt|me-ka- sikibetu ko-do - tuuzyou kaisyameiwo siyousi, fwi-rudodebaisuno "
             "seizouzyouno sekininnsyawo meikakunisimasu.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = Enum(1, kManufacturer),
     .post_read = Named("post_read_isOnline")},
    {.name = "device_type",
     .shape = Shape::HartUniversal,
     .label = "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu",
     .help = "Model- References the type of Field Device, usually an advertised model number, that "
             "is unique to a single manufacturer.|fr|Modèle- Désigne le type d'instrument. C'est "
             "généralement une désignation de modèle propre à un fabricant.|de|Gerätetyp- Typ des "
             "Feldgerätes, üblicherweise eine bekannte Typenbezeichnung, die von einem Hersteller "
             "allein verwendet wird.|kt|moderu - fwi-rudodebaisuno taipuwo arawasi, me-ka-gotoni "
             "dokuzinikimerareta nannba-de tuuzyou debaisuno syoukaini siyousimasu.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = Enum(1, kDeviceType)},
    {.name = "request_preambles",
     .shape = Shape::HartUniversal,
     .label = "Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit.|kt|puriannburusuu",
     .help = "Number of Request Preambles- Number of Preambles required from the Host request by "
             "the Field Device.|fr|Nombre de préambules de requête- Nombre de préambules que "
             "l'instrument s'attend à recevoir dans la requête de l'hôte.|de|Anzahl der ben. "
             "Einleitungen- Vom Abfragemedium verlangte Anzahl der Einleitungen vom "
             "Feldgerät.|kt|puriannburusuu - hosutono youkyuunitaisi fwi-rudodebaisuga taioudekiru "
             "puriannburuno kazudesu.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = Unsigned(1, L(2), L(20))},
    {.name = "universal_revision",
     .shape = Shape::HartUniversal,
     .label = "Universal rev|fr|Indice universel|de|Universal Rev.|kt|yuniba-saru rebizyonn",
     .help = "Universal Revision- Revision of the Universal Device Description, that the Field "
             "Device conforms to.|fr|Indice universel- Indice de révision de la description "
             "d'appareil universelle de l'instrument.|de|Universal Revision- Revisionsstand der "
             "allgemeinen Gerätebeschreibung, der das Feldgerät entspricht.|kt|yuniba-saru "
             "rebizyonn - fwi-rudodebaisuwo tekigousaseru yuniba-saru debaisu dhisukuripusyonnno "
             "rebizyonndesu.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = Unsigned(1, L(5), L(5))},
    {.name = "transmitter_revision",
     .shape = Shape::HartUniversal,
     .label = "Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn",
     .help = "Field Device Revision- Revision of the Field Device Specific Device Description, "
             "that the Field Device conforms to.|fr|Indice d'instrument- Indice de révision de la "
             "description d'appareil spécifique de l'instrument.|de|Felgerät Revision- "
             "Revisionsstand der Feldgeräte- spezifischen Beschreibung, der das Feldgerät "
             "entspricht.|kt|fwi-rudodebaisu rebizyonn - fwi-rudodebaisuwo tekigousaseru "
             "fwi-rudodebaisu supesifwiltuku debaisu dhisukuripusyonnno rebizyonndesu.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = Unsigned(1, L(4), L(4))},
    {.name = "software_revision",
     .shape = Shape::HartUniversal,
     .label = "Software rev|fr|Indice logiciel|de|Software Rev.|kt|sohutowhea rebizyonn",
     .help = "Field Device Software Revision- This revision corresponds to the software or "
             "firmware, that is embedded in the Field Device.|fr|Indice logiciel- Indice de "
             "révision du logiciel ou du micrologiciel interne à l'instrument.|de|Software "
             "Revision Feldgerät- Revisionsstand der Software oder Firmware, die im Feldgerät "
             "vorhanden ist.|kt|fwi-rudodebaisu sohutowhea rebizyonn - koreha sohutowheamataha "
             "fwa-muwheano rebizyonnnokotode, fwi-rudodebaisuni kakikomareteimasu.",
     .classes = C({8}),
     .handling = kReadOnly,
     .type = Unsigned(1, kNoLimit, L(253))},
    {.name = "hardware_revision",
     .shape = Shape::HartUniversal,
     .label = "Hardware rev|fr|Indice matériel|de|Hardware Rev.|kt|ha-dowhea rebizyonn",
     .help = "Hardware Revision- Revision that corresponds to the electronics hardware of the "
             "Field Device.|fr|Indice matériel- Indice de révision du module électronique de "
             "l'instrument.|de|Hardware Revision- Revisionsstand der Elektronikbauteile des "
             "Feldgerätes.|kt|ha-dowhea rebizyonn - fwi-rudodebaisuno erekutoronikusu ha-dowheano "
             "rebizyonndesu.",
     .classes = C({8}),
     .handling = kReadOnly,
     .type = Unsigned(1)},
    {.name = "physical_signaling_code",
     .shape = Shape::HartUniversal,
     .label =
         "Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do",
     .help = "Physical Signaling Code- The Physical Signaling Code describes the type of Physical "
             "Layer that has been implemented in the hardware that is responsible for the HART "
             "Communication port.|fr|Code de signalisation physique- Le code de signalisation "
             "physique décrit le type de couche physique mis en oeuvre pour le port de "
             "communication HART.|de|Code physikal.Signal- dieser Code beschreibt den Typ der im "
             "Gerät vorgesehenen phys. Uebertragungsschicht f. HART Kommunikations- "
             "Anschluß.|kt|fwizikaru sigunaruko-do - fwizikaru sigunaru ko-doha .b.HART "
             ".e.komyunike-syonn po-tono ha-dowheani taisite ataerareteiru fwizikaru reiya-no "
             "taipuwo hyouzisiteimasu.",
     .classes = C({8}),
     .handling = kReadOnly,
     .type = {.code = kEnum,
              .size = 1,
              .bound = 2,
              .borrow_from = "physical_signaling_codes",
              .borrow_values = kSignalingValues}},
    {.name = "device_flags",
     .shape = Shape::HartUniversal,
     .label = "Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi",
     .help = "Field Device Flags- Describes special features of the Field Device that affect the "
             "Data Link Layer.|fr|Fanions d'instrument- Décrivent des particularités de "
             "l'instrument touchant à la couche liaison de données.|de|Gerätekennzeichen- "
             "beschreibt spezielle Bauart des Feldgerätes, die die Datenübertrag.schicht betrifft.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = {.code = kBitEnum,
              .size = 1,
              .bound = 4,
              .borrow_from = "flag_assignment",
              .borrow_values = kFlagBits}},
    {.name = "device_id",
     .shape = Shape::HartUniversal,
     .label = "Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.",
     .help = "Field Device Identification- Uniquely identifies the Field Device when combined with "
             "the Manufacturer Identification and Device Type. Therefore, this variable cannot be "
             "modified by the Host user.|fr|Code d'identification d'instrument- Associé au code "
             "d'identification du fabricant et au type d'instrument, identifie de façon unique "
             "l'instrument. Cette variable ne peut donc pas être modifiée par "
             "l'utilisateur.|de|Gerätebezeichnung- eindeutige Identifizierung des Feldgerätes in "
             "Kombination mit dem Herstellernamen und Gerätetyp. Daher vom Anwender des "
             "Abfragemediums nicht veränderbar.|kt|debaisu .b.ID .e.- "
             "fwi-rudodebaisunosikibetuniha me-ka-meisyou oyobi debaisu taipuno kumiawasede "
             "okonaimasu. koreha yu-za-de hennkousurukotohadekimasenn.",
     .classes = C({7}),
     .handling = kReadOnly,
     .type = Unsigned(3)},
    {.name = "polling_address",
     .shape = Shape::HartUniversal,
     .label = "Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu",
     .help = "Polling Address- Address used by the Host to identify a Field Device, and changeable "
             "by the User to control: the Multidrop Mode for Analog Output 1), and the Analog "
             "Output Fixed Mode of Analog Output 1).|fr|Adresse- Adresse utilisée par l'hôte pour "
             "identifier un instrument et modifiable par l'utilisateur pour mettre la sortie "
             "analogique 1 en mode multipoint avec courant constant.|de|Aufrufadresse- durch das "
             "Abfragemedium verwendete Adresse zur eindeutigen Identifizierung des Feldgerätes, "
             "vom Anwender änderbar: Betriebsart Multikommunikation für Analogausgang 1, und "
             "Analogausgang 1 auf Festwert.|kt|po-ru adoresu - adoresuha hosutoniyoru "
             "fwi-rudodebaisuno sikibetuya, marutidoroltupumo-do oyobi anarogusyuturyoku "
             "koteimo-dono anarogusyuturyoku1no konntoro-runi siyousaremasu.",
     .classes = C({7}),
     .handling = kWriteOnly,
     .type = Unsigned(1, kNoLimit, L(15))},
    {.name = "tag",
     .shape = Shape::HartUniversal,
     .label = "Tag|fr|Référence|de|Instr.kennzeichen|kt|tagu",
     .help = "Tag- Text that is associated with the Field Device installation. This text can be "
             "used by the user in any way. A recommended use is as a unique label to a plant that "
             "correlates to a Field Device label: a plant drawing, or on a Control System. This "
             "variable is also used as a type of data link layer address handle.|fr|Référence- "
             "Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il "
             "l'entend. Il est recommandé de l'utiliser pour faire référence à un plan "
             "d'installation ou à un système de régulation. Cette variable est également utilisée "
             "comme pointeur de type d'adresse au niveau de la couche liaison de "
             "données.|de|Instrumentenkennz.- Text in Verbindung mit der Installation des "
             "Feldgerätes. Die Verwendung ist frei. Eine empfohlene Verwendung ist die für die "
             "eindeutige Kennzeichnung als Instrumentkennzeichen für das Feldgerät: in Zeichnungen "
             "oder im Prozeßleitsystem Diese Variable wird auch verwendet als Adresse zur "
             "Datenverknüpfung.|kt|tagu - fwi-rudodebaisuno seltutini riyousareru "
             "tekisutonokotodesu. konotekisutoha yu-za-no ziyuuni tukaukotogadekimasu. tuuzyouha "
             "fwi-rudodebaisuni kannrennsita puranntode yuiitunoraberuwo siyousimasu: purannto "
             "dumennmataha konntoro-rusisutemuni siyousareteiruraberu. mata konohyouziha "
             "de-tarinnkureiya-no adoresukannrinimo siyousiteimasu.",
     .classes = C({8}),
     .type = PackedAscii(8)},
    {.name = "descriptor",
     .shape = Shape::HartUniversal,
     .label = "Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutu",
     .help = "Descriptor- Text that is associated with the Field Device. This text can be used by "
             "the user in any way. There is no specific recommended use.|fr|Descripteur- Texte "
             "associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. "
             "Il n'y a pas d'utilisation particulière recommandée.|de|Beschreibung- freier Text "
             "gespeichert im Feldgerät. Die Verwendung ist frei. Es gibt keine "
             "Anwendungsempfehlung.|kt|kizyutu - fwi-rudodebaisuni kannsuru tekisutowo "
             "kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu. koreha supeltukuniha "
             "eikyousimasenn.",
     .classes = C({8}),
     .type = PackedAscii(16)},
    {.name = "date",
     .shape = Shape::HartUniversal,
     .label = "Date|fr|Date|de|Datum|kt|hiduke",
     .help = "Date- Gregorian calendar date that is stored in the Field Device. This date can be "
             "used by the user in any way. There is no specific recommended use.|fr|Date- Date du "
             "calendrier grégorien enregistrée dans la mémoire de l'instrument. L'utilisateur peut "
             "se servir de cette date comme il l'entend. Il n'y a pas d'utilisation particulière "
             "recommandée.|de|Datum- ein Datum im Format des gregorianischen Kalenders kann im "
             "Feldgerät gespeichert werden. Die Verwendung ist frei. Es gibt keine "
             "Anwendungsempfehlung.|kt|hiduke - fwi-rudodebaisuni guregoriann karennda- nohidukewo "
             "kirokudekimasu. konohidukeha ziyuuni tukaukotogadekimasu. koreha supeltukuniha "
             "eikyousimasenn.",
     .classes = C({8}),
     .type = Date()},
    {.name = "response_code",
     .shape = Shape::HartUniversal,
     .help = "Command Specific Response Code- Data that is returned in the Field Device response, "
             "that indicates the relative success of the Command sent in the Host request. This "
             "information may relate to the Data of the Host request or to the command "
             "itself.|fr|Code de réponse propre à la commande- Information contenue dans la "
             "réponse de l'instrument indiquant le succès relatif de la commande contenue dans la "
             "requête de l'hôte. Cette information peut se rapporter aux données de la requête de "
             "l'hôte ou à la commande elle-même.|de|Befehlspezifischer Antwortcode- Daten, die in "
             "der Antwort des Feldgerätes enthalten sind. Dies zeigt den Erfolg der vom "
             "Abfragemedium gestellten Anforderung. Die Daten können sich auf die Anforderung "
             "beziehen, oder auf den Befehl selbst.",
     .classes = C({10, 12}),
     .type = Enum(1, kResponseCode)},
    {.name = "device_status",
     .shape = Shape::HartStatus,
     .label = "Device status|de|Gerätestatus",
     .help = "Field Device Status- Data indicating that the Field Device has detected condition(s) "
             "in the Field Device relating to: its hardware / the validity of a variable / its "
             "operating status / an internal process.|fr|Etat d'instrument- Données indiquant que "
             "l'instrument a détecté, à son niveau, une ou plusieurs conditions relatives à son "
             "module électronique / à la validité d'une variable / à son état de fonctionnement / "
             "à un processus interne.|de|Status Feldgerät- Daten die anzeigen, daß das Feldgerät "
             "Zustandsveränderungen festgestellt hat in Verbindung mit: seinen Bauteilen /die "
             "Zulässigkeit von Variablen /seiner Arbeitsweise /ein interner "
             "Prozeß.|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno "
             "zyoutai / opere-thinngu sute-tasu / naibusyorinitaisite kennsyutusareta "
             "konndhisyonnwo hyouzisimasu.",
     .classes = C({7, 9, 10}),
     .handling = kReadOnly,
     .type = {.code = kBitEnum, .size = 1, .bound = 128, .bits = kDeviceStatusBits}},
};


}  // namespace quendal::variables::hart_universal
