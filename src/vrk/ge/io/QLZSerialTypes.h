/*
 * Plain integer constants that name the game's kinds of values on a stream, with no state and no
 * behaviour. A code travels as a signed 16-bit number, which every value here fits. In SerialMgr,
 * a code outside the engine's own range is passed to the installed plug-in, together with the
 * value on writing and with the stream on reading. Both ends must agree on these numbers, so
 * changing one makes data written earlier unreadable under its old code.
 */
#pragma once

#include <cstdint>

namespace vrk::ge::io {

// The game's type codes, 1000-1999. A record's code is a multiple of ten; the code of an
// array of such records, where one can travel, is the record's code + 1.
struct QLZSerialTypes {
    // Both bounds belong to the range: the first code in use, ORDER, equals the lower one. The
    // highest code assigned below is 1330, so new records can continue from 1340.
    static constexpr int32_t QLZ_FIRST_SERIAL = 1000;
    static constexpr int32_t QLZ_LAST_SERIAL = 1999;

    static constexpr int32_t ORDER = 1000;
    static constexpr int32_t ORDER_ARRAY = 1001;
    static constexpr int32_t ORDERSET = 1010;
    static constexpr int32_t ORDERSET_ARRAY = 1011;
    static constexpr int32_t DEPT = 1020;
    static constexpr int32_t DEPT_ARRAY = 1021;
    static constexpr int32_t EXECUTIVE = 1030;
    static constexpr int32_t EXECUTIVE_ARRAY = 1031;
    static constexpr int32_t COMPANY = 1040;
    static constexpr int32_t COMPANY_ARRAY = 1041;
    static constexpr int32_t CORPORATION = 1050;
    static constexpr int32_t CORPORATION_ARRAY = 1051;
    static constexpr int32_t EVIDENCE = 1060;
    static constexpr int32_t EVIDENCE_ARRAY = 1061;
    static constexpr int32_t TRAIT = 1070;
    static constexpr int32_t TRAIT_ARRAY = 1071;
    static constexpr int32_t VIRUS = 1080;
    static constexpr int32_t VIRUS_ARRAY = 1081;
    // No record: travels as the code alone.
    static constexpr int32_t ORDERSUMMARY = 1090;
    static constexpr int32_t ORDERSUMMARY_ARRAY = 1091;
    static constexpr int32_t HISTORYOBJECT = 1100;
    static constexpr int32_t HISTORYOBJECT_ARRAY = 1101;
    static constexpr int32_t HISTORYSET = 1110;
    static constexpr int32_t HISTORYSET_ARRAY = 1111;
    static constexpr int32_t HEADLINE = 1120;
    static constexpr int32_t HEADLINE_ARRAY = 1121;
    static constexpr int32_t DIPLOMACYOBJECT = 1130;
    static constexpr int32_t DIPLOMACYOBJECT_ARRAY = 1131;
    static constexpr int32_t PROPOSAL = 1140;
    static constexpr int32_t PROPOSAL_ARRAY = 1141;
    static constexpr int32_t COMP_BID = 1150;
    static constexpr int32_t COMP_BID_ARRAY = 1151;
    // From here to CALAMITIES the codes have no array partner, so 1161, 1171, 1181 and 1191 name
    // nothing in this table.
    static constexpr int32_t QLZSTATE = 1160;
    static constexpr int32_t MARKET = 1170;
    static constexpr int32_t TILE = 1180;
    static constexpr int32_t CALAMITIES = 1190;
    // No record: travels as the code alone.
    static constexpr int32_t AIMGR = 1200;
    static constexpr int32_t AISETUP = 1210;
    static constexpr int32_t AISETUP_ARRAY = 1211;
    static constexpr int32_t NODE = 1220;
    static constexpr int32_t NODE_ARRAY = 1221;
    static constexpr int32_t LAWSUIT = 1230;
    static constexpr int32_t LAWSUIT_ARRAY = 1231;
    static constexpr int32_t PATH = 1240;
    static constexpr int32_t PATH_ARRAY = 1241;
    // CONNECTION, FIRE_WALL and AIACTION likewise have a single code each, while the next one,
    // AIGOAL, has a pair again.
    static constexpr int32_t CONNECTION = 1250;
    static constexpr int32_t FIRE_WALL = 1260;
    static constexpr int32_t AIACTION = 1270;
    static constexpr int32_t AIGOAL = 1280;
    static constexpr int32_t AIGOAL_ARRAY = 1281;
    static constexpr int32_t AIPLAN = 1290;
    static constexpr int32_t CONCERN = 1300;
    static constexpr int32_t CONCERN_ARRAY = 1301;
    static constexpr int32_t RECON = 1310;
    static constexpr int32_t QLZAIPDATA = 1320;
    static constexpr int32_t GLOBAL_HISTORY = 1330;
};

}  // namespace vrk::ge::io
